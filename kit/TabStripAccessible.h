#pragma once

#include "platform/DrawnAccessible.h"

class CCJFlatTabCtrl;

// The tab strip as the accessibility bus sees it: a page tab list of page tabs named by their
// texts, the selected one selected, the keyboard's one focused; "click" selects a tab as a
// click would, "close" closes its page as a middle click does and "menu" opens its menu.
class CTabStripAccessible : public platform::AccessibleModel {
  public:
    explicit CTabStripAccessible(CCJFlatTabCtrl& strip);
    // Tabs came or went, were renamed, selected or scrolled, or the keyboard moved.
    void Changed() { m_drawn.Changed(); }

    platform::AccessibleRole Role() const override;
    int PartCount() const override;
    platform::AccessiblePart Part(int index) const override;
    bool CanDoAction(int index, int action) const override;
    void DoAction(int index, int action) override;

  private:
    CCJFlatTabCtrl& m_strip;
    platform::DrawnAccessible m_drawn;
};
