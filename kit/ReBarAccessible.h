#pragma once

#include "platform/DrawnAccessible.h"

class CCJReBar;

// The rebar as the accessibility bus sees it: its bands in order, each band's text a label
// that names the band's window ("地址：" names the address box "地址"), then the window.
class CReBarAccessible : public platform::AccessibleModel {
  public:
    explicit CReBarAccessible(CCJReBar& bar);
    // A band came or went.
    void Changed() { m_drawn.Changed(); }

    platform::AccessibleRole Role() const override;
    int PartCount() const override;
    platform::AccessiblePart Part(int index) const override;

  private:
    std::vector<platform::AccessiblePart> Parts() const;

    CCJReBar& m_bar;
    platform::DrawnAccessible m_drawn;
};
