#pragma once

#include <wx/string.h>

#include "pages/CView.h"

class CIEView;
class CViewManView;

// The frame's one view: holds the page manager, which fills it inside a thin border.
class CContainerView : public CView {
    wxDECLARE_DYNAMIC_CLASS(CContainerView);

  public:
    CIEView* CreateBrowserPage();
    bool ActivatePage(int index);
    // Appends a tab for the page to the frame's tab strip.
    void AddPageTab(const wxString& text, CView* page);
    CView* GetActivePage() const;

    CViewManView* GetViewManager() const { return viewManager; }

    bool PreCreateWindow(long& style) override;
    void OnInitialUpdate() override;

  protected:
    bool OnCreate(const CCreateContext& context) override;

  private:
    void OnSize(wxSizeEvent& event);

    CViewManView* viewManager = nullptr;  // a child window, not owned

    wxDECLARE_EVENT_TABLE();
};
