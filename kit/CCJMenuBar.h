#pragma once

#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/menu.h>
#include <wx/weakref.h>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "kit/BandBackground.h"

class CMenuBarAccessible;
class CPopupMenuWatch;

// A menu bar drawn as a row of flat buttons, one per popup. The popups are shown as popup
// menus of this window, so their commands and update-UI queries travel up to the frame.
class CCJMenuBar : public wxControl, public CBandChild {
  public:
    using Popups = std::vector<std::pair<wxString, std::unique_ptr<wxMenu>>>;
    // Called as a popup is about to show, with its index, so that its owner can bring the
    // entries it makes up to date.
    using PopupOpening = std::function<void(size_t index, wxMenu& popup)>;

    CCJMenuBar();
    ~CCJMenuBar() override;
    bool CreateEx(wxWindow* parent, wxWindowID id = 10002);
    // Titles carry "&" mnemonics. The bar owns the menus from now on.
    bool LoadMenu(Popups popups);
    // Shows each bitmap beside the menu items with that command.
    void SetMenuImages(const std::map<int, wxBitmap>& images);
    void SetPopupOpening(PopupOpening opening) { m_opening = std::move(opening); }
    void SetBandBackground(const wxBitmap& bitmap) override;
    wxMenu* GetPopup(size_t index);
    size_t GetPopupCount() const;
    wxString GetPopupTitle(size_t index) const;
    // The title as shown, without the "&", and its access key (0 for none).
    wxString GetPopupLabel(size_t index) const;
    wxChar GetPopupMnemonic(size_t index) const;
    // Where the popup's button is drawn, in client coordinates; empty for a bad index.
    wxRect GetButtonRect(size_t index) const;
    // As a click on that button: returns once the popup has closed.
    bool OpenPopup(size_t index);
    // Closes the popup that is open, if any.
    void ClosePopup();
    // The frame's key hook passes keys here: Alt+mnemonic opens that popup, F10 or Alt alone
    // moves the keyboard into the bar. True when the key was used.
    bool HandleKey(const wxKeyEvent& key);
    // The button drawn hot (hovered or chosen from the keyboard), -1 for none.
    int GetHotButton() const;
    // The popup that is open, -1 for none.
    int GetOpenPopup() const;
    bool IsKeyboardActive() const;
    // Reached by F10 and Alt, not by Tab.
    bool AcceptsFocusFromKeyboard() const override;

  protected:
    wxSize DoGetBestSize() const override;

  private:
    struct Entry {
        wxString title;
        std::unique_ptr<wxMenu> menu;
        wxString label;  // title without the "&"
        int accelIndex = -1;
        wxChar mnemonic = 0;
    };

    std::vector<wxRect> ButtonRects() const;
    int ButtonAt(const wxPoint& point) const;
    int FindMnemonic(int keyCode) const;
    int Neighbour(int index, int step) const;
    void RunPopups(int first, bool fromKeyboard);
    wxString HelpFor(int command) const;
    void GiveHelp(const wxString& text, bool show);
    void SetHot(int index);
    void EnterKeyboard();
    void LeaveKeyboard(bool restoreFocus);
    void SetShowMnemonics(bool show);
    bool HandleBarKey(int keyCode);
    void ContentChanged();
    static void ApplyImages(wxMenu& menu, const std::map<int, wxBitmap>& images);

    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnKey(wxKeyEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void OnMenuHighlight(wxMenuEvent& event);
    void OnMenuCommand(wxCommandEvent& event);

    std::vector<Entry> m_entries;
    wxBitmap m_band;
    int m_hot = -1;
    int m_open = -1;
    int m_switchTo = -1;
    bool m_commandChosen = false;
    bool m_keyboard = false;
    bool m_altArmed = false;
    bool m_showMnemonics = false;
    wxWeakRef<wxWindow> m_previousFocus;
    CPopupMenuWatch* m_watch = nullptr;  // of the popup that is open
    std::unique_ptr<CMenuBarAccessible> m_accessible;
    PopupOpening m_opening;
};
