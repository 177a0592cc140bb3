#pragma once

#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/imaglist.h>

#include <wx/weakref.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "kit/BandBackground.h"
#include "kit/KitEvents.h"

class CToolBarAccessible;

// A flat toolbar drawn on its band's background. A button's body sends wxEVT_MENU with its
// command; the arrow of a drop-down button sends EVT_TBN_DROPDOWN. Enabled and checked states
// come from wxEVT_UPDATE_UI, asked for each button in idle time. With the keyboard, the arrow
// keys move between the enabled buttons, Space or Enter presses one, Down opens a drop-down
// and Escape gives the keyboard back to where it came from.
class CCJToolBar : public wxControl, public CBandChild {
  public:
    struct Button {
        int command;  // 0 = separator
        int image;    // -1 = none
    };
    using TextProvider = std::function<std::pair<wxString, wxString>(int command)>;

    CCJToolBar();
    ~CCJToolBar() override;
    bool CreateEx(wxWindow* parent, wxWindowID id = 0xE800);
    bool LoadToolBar(const std::vector<Button>& buttons);
    // The toolbar keeps copies of the images; the lists may go away afterwards.
    void SetImageList(const wxImageList& images);
    void SetHotImageList(const wxImageList& images);
    void SetSizes(wxSize button, wxSize image);
    bool SetButtonInfo(int index, int command, long style, int image);
    bool GetItemRect(int index, wxRect& rect) const;
    // The drop-down arrow part of a button that has one, in client coordinates.
    bool GetArrowRect(int index, wxRect& rect) const;
    void SetExtendedStyle(long style);
    long GetExtendedStyle() const;
    // Gives each command's status-bar prompt and tooltip.
    void SetTextProvider(TextProvider promptAndTooltip);
    void SetBandBackground(const wxBitmap& bitmap) override;
    int GetButtonCount() const;
    int CommandToIndex(int command) const;
    // The command of the button at index; 0 for a separator or past the end.
    int GetCommandId(int index) const;
    bool IsButtonEnabled(int index) const;
    bool IsButtonChecked(int index) const;
    // Whether the button's command has ever said it is ticked or not.
    bool HasCheckedState(int index) const;
    bool HasDropDown(int index) const;
    wxString GetButtonTooltip(int index) const;
    // The button the keyboard is on while the toolbar has it, -1 otherwise.
    int GetFocusedButton() const;
    // As a click on the body, or on the arrow, of an enabled button. False when there is none.
    bool Click(int index);
    bool DropDown(int index);

    void UpdateWindowUI(long flags = wxUPDATE_UI_NONE) override;
    // The keyboard comes here only when asked for (the frame's pane keys), never by Tab or a
    // click, which leave it with the page.
    bool AcceptsFocusFromKeyboard() const override;

  protected:
    wxSize DoGetBestSize() const override;

  private:
    struct Slot {
        int command = 0;
        int image = -1;
        long style = 0;
        bool enabled = true;
        bool checked = false;
        bool checkable = false;
    };
    enum class Part { None, Body, Arrow };
    struct Hit {
        int index = -1;
        Part part = Part::None;
    };

    bool IsButton(int index) const;
    bool HasArrow(const Slot& slot) const;
    int SlotWidth(const Slot& slot) const;
    std::vector<wxRect> SlotRects() const;
    Hit Locate(const wxPoint& point) const;
    wxBitmap ImageFor(const Slot& slot, bool hot) const;
    void ContentChanged();
    // The next enabled button from `from` in direction `step`, or `from` when there is none.
    int NextEnabled(int from, int step) const;
    int KeyboardButton() const;
    void SetKeyboardButton(int index);

    void SetHot(int index);
    void PressArrow(int index);
    void SendCommand(int index);

    void OnPaint(wxPaintEvent& event);
    void PaintButton(wxDC& dc, int index, const wxRect& rect);
    void PaintArrow(wxDC& dc, const wxRect& rect, bool enabled, bool down) const;
    void PaintSeparator(wxDC& dc, const wxRect& rect) const;
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnKey(wxKeyEvent& event);
    void OnFocus(wxFocusEvent& event);

    std::vector<Slot> m_slots;
    std::vector<wxBitmap> m_images;
    std::vector<wxBitmap> m_hotImages;
    std::vector<wxBitmap> m_disabledImages;
    wxSize m_buttonSize{23, 22};
    wxSize m_imageSize{16, 15};
    bool m_sizesSet = false;
    long m_extendedStyle = 0;
    TextProvider m_texts;
    wxBitmap m_band;
    int m_hot = -1;
    Hit m_pressed;
    int m_keyboardButton = -1;
    wxWeakRef<wxWindow> m_previousFocus;
    std::unique_ptr<CToolBarAccessible> m_accessible;
};
