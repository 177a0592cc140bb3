#pragma once

#include <wx/control.h>
#include <wx/weakref.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "kit/KitEvents.h"

class CTabStripAccessible;

// A strip of flat, overlapping text tabs. Selection changes made by the user are announced
// with EVT_TCN_SELCHANGING (vetoable) and EVT_TCN_SELCHANGE; the ones made by code are not.
// With the keyboard, the arrow keys move between the tabs, Space or Enter selects one, Delete
// asks to close it and Escape gives the keyboard back to where it came from.
class CCJFlatTabCtrl : public wxControl {
  public:
    CCJFlatTabCtrl();
    ~CCJFlatTabCtrl() override;
    // tabStyle: TCS_SCROLLBUTTONS and TCS_TOOLTIPS bits.
    bool Create(wxWindow* parent, wxWindowID id, long tabStyle);

    // index must lie in [0, count]; the item always goes to the end. Returns its index or -1.
    int InsertItem(int index, const wxString& text, void* data);
    // Sends EVT_TCN_SELCHANGING; unless that is vetoed, a selection now past the end moves to
    // the last item and EVT_TCN_SELCHANGE follows. A veto leaves the selected index as it is,
    // or no selection when that index is gone.
    bool DeleteItem(int index);
    int GetItemCount() const;
    int GetCurSel() const;
    // Returns the previous selection, or -1 when index is not an item.
    int SetCurSel(int index);
    bool SetItemTextByData(void* data, const wxString& text);
    bool SelectItemByData(void* data);
    wxString GetItemText(int index) const;
    wxString GetItemTip(int index) const;
    void* GetItemData(int index) const;
    // Tells the item apart from every other item the strip ever held; 0 for a bad index.
    std::uintptr_t GetItemId(int index) const;
    // The tab the keyboard is on while the strip has it, -1 otherwise.
    int GetFocusedItem() const;
    // As a click on the tab: selects it, with the notifications, unless it is selected.
    bool Click(int index);
    // As a middle click on the tab: EVT_TCN_MIDDLECLICK, whose handler closes its page.
    bool AskToClose(int index);
    // The tab's width: its text (at most 150 pixels of it) plus 1.5 times the strip's height.
    int ItemWidth(int index) const;
    // The tab's bounding box where it is drawn now; empty for a bad index.
    wxRect GetItemRect(int index) const;
    // The area the tab's text is drawn in now, as wide as its text may be; empty for a bad index.
    wxRect GetItemTextRect(int index) const;
    // The tab under `point`, -1 for none.
    int ItemAt(const wxPoint& point) const;
    bool HasScrollButtons() const;
    // The keyboard comes here only when asked for (the frame's pane keys), never by Tab or a
    // click, which leave it with the page.
    bool AcceptsFocusFromKeyboard() const override;
    bool SetFont(const wxFont& font) override;

  protected:
    wxSize DoGetBestSize() const override;

  private:
    struct Item {
        wxString text;
        wxString tip;
        void* data;
        std::uintptr_t id;
        // How wide its text is drawn, at most the text area; measured once, when first needed.
        mutable int textWidth = -1;
    };
    enum class Arrow { Left, Right };

    bool IsItem(int index) const;
    int TextWidth(const Item& item) const;
    // The font or the screen changed: every text is measured again.
    void ForgetTextWidths();
    int FindData(const void* data) const;
    int Slant() const;
    int UnscrolledLeft(int index) const;
    int StripExtent() const;
    int TabAreaWidth() const;
    int ScrollOffset() const;
    wxRect ScrollButtonRect(Arrow arrow) const;
    bool CanScroll(Arrow arrow) const;
    void ScrollBy(Arrow arrow);
    void ClampScroll();
    void EnsureVisible(int index);
    bool TabContains(int index, const wxPoint& point) const;

    bool Notify(wxEventType type);
    void SelectByUser(int index);
    void SetHover(int index);
    int KeyboardItem() const;
    void SetKeyboardItem(int index);
    void Changed();

    void OnPaint(wxPaintEvent& event);
    void PaintTab(wxDC& dc, int index) const;
    void PaintScrollButton(wxDC& dc, Arrow arrow);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftDoubleClick(wxMouseEvent& event);
    void OnMiddleUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnWheel(wxMouseEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnKey(wxKeyEvent& event);
    void OnFocus(wxFocusEvent& event);

    std::vector<Item> m_items;
    long m_tabStyle = 0;
    int m_selected = -1;
    int m_hover = -1;
    int m_firstVisible = 0;
    int m_keyboardItem = -1;
    std::uintptr_t m_lastId = 0;
    wxWeakRef<wxWindow> m_previousFocus;
    std::unique_ptr<CTabStripAccessible> m_accessible;
};
