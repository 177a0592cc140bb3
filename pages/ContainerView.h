#pragma once

#include "pages/CView.h"

class CViewManView;

// The frame's one view: holds the page manager, which fills it inside a thin border.
class CContainerView : public CView {
    wxDECLARE_DYNAMIC_CLASS(CContainerView);

  public:
    CContainerView();

    CViewManView* GetViewManager() const { return viewManager; }

    bool PreCreateWindow(long& style) override;

  protected:
    bool OnCreate(const CCreateContext& context) override;

  private:
    void OnSize(wxSizeEvent& event);

    CViewManView* viewManager = nullptr;  // a child window, not owned
};
