#pragma once

#include "platform/DrawnAccessible.h"

class CCJMenuBar;

// The menu bar as the accessibility bus sees it: a menu bar of menus named by their titles
// without the "&", their access keys as key bindings, "click" opening one. A menu's items are
// the toolkit's own objects of its popup.
class CMenuBarAccessible : public platform::AccessibleModel {
  public:
    explicit CMenuBarAccessible(CCJMenuBar& bar);
    // A menu was opened or closed, or the keyboard moved in the bar.
    void Changed() { m_drawn.Changed(); }

    platform::AccessibleRole Role() const override;
    int PartCount() const override;
    platform::AccessiblePart Part(int index) const override;
    bool CanDoAction(int index, int action) const override;
    void DoAction(int index, int action) override;

  private:
    CCJMenuBar& m_bar;
    platform::DrawnAccessible m_drawn;
};
