#pragma once

#include "platform/DrawnAccessible.h"

class CCJAnimateCtrl;

// The animated icon as the accessibility bus sees it: an image named by its label, busy
// while pages load.
class CAnimationAccessible : public platform::AccessibleModel {
  public:
    explicit CAnimationAccessible(CCJAnimateCtrl& animation);
    void Changed() { m_drawn.Changed(); }

    platform::AccessibleRole Role() const override;
    wxString Name() const override;
    unsigned States() const override;

  private:
    CCJAnimateCtrl& m_animation;
    platform::DrawnAccessible m_drawn;
};
