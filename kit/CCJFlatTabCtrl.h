#pragma once

#include <wx/control.h>

#include <vector>

#include "kit/KitEvents.h"

// A strip of flat, overlapping text tabs. Selection changes made by the user are announced
// with EVT_TCN_SELCHANGING (vetoable) and EVT_TCN_SELCHANGE; the ones made by code are not.
class CCJFlatTabCtrl : public wxControl {
  public:
    CCJFlatTabCtrl() = default;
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
    // The tab's width: its text (at most 150 pixels of it) plus 1.5 times the strip's height.
    int ItemWidth(int index) const;
    // The tab's bounding box where it is drawn now; empty for a bad index.
    wxRect GetItemRect(int index) const;
    // The tab under `point`, -1 for none.
    int ItemAt(const wxPoint& point) const;
    bool HasScrollButtons() const;
    // Clicking a tab leaves the keyboard with the page.
    bool AcceptsFocus() const override;
    bool SetFont(const wxFont& font) override;

  protected:
    wxSize DoGetBestSize() const override;

  private:
    struct Item {
        wxString text;
        wxString tip;
        void* data;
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

    std::vector<Item> m_items;
    long m_tabStyle = 0;
    int m_selected = -1;
    int m_hover = -1;
    int m_firstVisible = 0;
};
