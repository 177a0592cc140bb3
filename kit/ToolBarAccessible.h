#pragma once

#include "platform/DrawnAccessible.h"

class CCJToolBar;

// The toolbar as the accessibility bus sees it: a tool bar of push buttons (toggle buttons
// for commands with a ticked state) named by their tooltips, their states those the buttons
// show. "click" runs a button's command, "press" opens its drop-down menu.
class CToolBarAccessible : public platform::AccessibleModel {
  public:
    explicit CToolBarAccessible(CCJToolBar& bar);
    // A button, its state or the keyboard's place changed.
    void Changed() { m_drawn.Changed(); }

    platform::AccessibleRole Role() const override;
    int PartCount() const override;
    platform::AccessiblePart Part(int index) const override;
    bool CanDoAction(int index, int action) const override;
    void DoAction(int index, int action) override;

  private:
    // The toolbar's index of a button, separators skipped.
    int ButtonIndex(int part) const;

    CCJToolBar& m_bar;
    platform::DrawnAccessible m_drawn;
};
