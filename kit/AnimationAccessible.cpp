/*
 * Answers accessibility queries straight from the control, so label and busy state are read at
 * each query; the control must outlive this object.
 */
#include "kit/AnimationAccessible.h"

#include "kit/CCJAnimateCtrl.h"

CAnimationAccessible::CAnimationAccessible(CCJAnimateCtrl& animation)
    : m_animation(animation), m_drawn(animation, *this) {}

platform::AccessibleRole CAnimationAccessible::Role() const {
    return platform::AccessibleRole::Image;
}

wxString CAnimationAccessible::Name() const {
    return m_animation.GetLabel();
}

unsigned CAnimationAccessible::States() const {
    return m_animation.IsBusy() ? platform::kAccessibleBusy : 0u;
}
