#pragma once

#include <wx/window.h>

class CTabrinoDoc;
class PageHost;

// What a view needs to be made by class and attached to the document and its window.
struct CCreateContext {
    wxClassInfo* newViewClass = nullptr;
    CTabrinoDoc* currentDoc = nullptr;
    PageHost* host = nullptr;
};

// Base of the document's views: a window with the view hooks the frame calls.
class CView : public wxWindow {
    wxDECLARE_ABSTRACT_CLASS(CView);

  public:
    // Makes the window. Returns false when the window could not be made.
    bool CreateView(wxWindow* parent, const CCreateContext& context, const wxRect& rect, long style,
                    wxWindowID id);

    // Lets a view change its window style before the window exists; false cancels creation.
    virtual bool PreCreateWindow(long& style) { return true; }
    // Called once after the frame and the document are set up.
    virtual void OnInitialUpdate() {}
    // Called when the view becomes, or stops being, the active page.
    virtual void OnActivateView(bool activate, CView* activated, CView* deactivated) {}

    CTabrinoDoc* GetDocument() const { return document; }
    // The window the view lives in, as far as a page may see it.
    PageHost* GetHost() const { return host; }

  protected:
    // Called right after the window exists, before CreateView returns; false fails creation.
    virtual bool OnCreate(const CCreateContext& context) { return true; }

  private:
    CTabrinoDoc* document = nullptr;
    PageHost* host = nullptr;
};

// Makes a view object by its class information; null when the class is not a view.
CView* CreateViewObject(wxClassInfo* viewClass);
// Disposes of a view whose creation failed, whether or not its window came to exist.
void DiscardView(CView* view);
