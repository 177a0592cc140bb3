#pragma once

#include "platform/DrawnAccessible.h"

class CCJStatusBar;

// The status bar as the accessibility bus sees it: a status bar named by its message, its
// panes labels with their texts, or the window that covers a pane (the tab strip).
class CStatusBarAccessible : public platform::AccessibleModel {
  public:
    explicit CStatusBarAccessible(CCJStatusBar& bar);
    // A pane's text changed, or a window came or went over a pane.
    void Changed() { m_drawn.Changed(); }

    platform::AccessibleRole Role() const override;
    wxString Name() const override;
    int PartCount() const override;
    platform::AccessiblePart Part(int index) const override;

  private:
    std::vector<platform::AccessiblePart> Parts() const;

    CCJStatusBar& m_bar;
    platform::DrawnAccessible m_drawn;
};
