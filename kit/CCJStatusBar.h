#pragma once

#include <wx/statusbr.h>

#include <memory>
#include <vector>

#include "kit/KitEvents.h"

class CStatusBarAccessible;

// A status bar of panes with ids. Pane 0 carries the frame's messages; panes with
// SBPS_STRETCH share the width the others leave. The Caps Lock indicator pane (id 0xE701)
// shows "大写" while Caps Lock is on.
class CCJStatusBar : public wxStatusBar {
  public:
    static constexpr int kCapsLockId = 0xE701;

    CCJStatusBar();
    ~CCJStatusBar() override;
    bool Create(wxWindow* parent, wxWindowID id = 0xE801);
    // One pane per id; 0 is a plain (separator) pane.
    bool SetIndicators(const std::vector<int>& ids);
    void SetPaneInfo(int index, int id, long style, int width);
    bool GetItemRect(int index, wxRect& rect) const;
    int GetPaneId(int index) const;
    int GetPaneCount() const;

    void UpdateWindowUI(long flags = wxUPDATE_UI_NONE) override;

  protected:
    // In the theme's colours, which the toolkit's own drawing of the bar does not follow.
    void DrawField(wxDC& dc, int i, int textHeight) override;
    void DoUpdateStatusText(int number) override;

  private:
    struct Pane {
        int id = 0;
        long style = 0;
        int width = 0;
    };

    std::vector<int> PaneWidths(int total) const;
    void ApplyWidths();
    wxString IndicatorText(int id) const;
    void OnSize(wxSizeEvent& event);

    std::vector<Pane> m_panes;
    std::unique_ptr<CStatusBarAccessible> m_accessible;
};
