/*
 * Reports a change of the busy flag to the accessibility object only when the value differs.
 */
#include "kit/CCJAnimateCtrl.h"

#include "kit/AnimationAccessible.h"

CCJAnimateCtrl::CCJAnimateCtrl(wxWindow* parent, wxWindowID id, const wxPoint& position,
                               const wxSize& size)
    : wxAnimationCtrl(parent, id, wxNullAnimation, position, size, wxAC_NO_AUTORESIZE),
      m_accessible(std::make_unique<CAnimationAccessible>(*this)) {}

// Defined here because destroying the unique_ptr needs the complete CAnimationAccessible.
CCJAnimateCtrl::~CCJAnimateCtrl() = default;

void CCJAnimateCtrl::SetBusy(bool busy) {
    if (busy != m_busy) {
        m_busy = busy;
        m_accessible->Changed();
    }
}
