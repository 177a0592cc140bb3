#pragma once

#include <wx/animate.h>

#include <memory>

class CAnimationAccessible;

// The animated icon: the toolkit's animation, which the accessibility bus sees as an image
// named by the control's label and busy while its owner says so.
class CCJAnimateCtrl : public wxAnimationCtrl {
  public:
    CCJAnimateCtrl(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size);
    ~CCJAnimateCtrl() override;

    void SetBusy(bool busy);
    bool IsBusy() const { return m_busy; }

  private:
    bool m_busy = false;
    std::unique_ptr<CAnimationAccessible> m_accessible;
};
