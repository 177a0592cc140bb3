/*
 * Makes views in two steps, the object by its class and then its window, and disposes of those
 * that fail midway.
 */
#include "pages/CView.h"

wxIMPLEMENT_ABSTRACT_CLASS(CView, wxWindow);

bool CView::CreateView(wxWindow* parent, const CCreateContext& context, const wxRect& rect,
                       long style, wxWindowID id) {
    // The style goes in by reference, so Create gets the changed one.
    if (!PreCreateWindow(style)) {
        return false;
    }
    if (!Create(parent, id, rect.GetPosition(), rect.GetSize(), style)) {
        return false;
    }
    // Set before OnCreate, so that overrides can already use GetDocument and GetHost.
    document = context.currentDoc;
    host = context.host;
    return OnCreate(context);
}

CView* CreateViewObject(wxClassInfo* viewClass) {
    if (viewClass == nullptr || !viewClass->IsKindOf(wxCLASSINFO(CView))) {
        return nullptr;
    }
    return dynamic_cast<CView*>(viewClass->CreateObject());
}

void DiscardView(CView* view) {
    if (view == nullptr) {
        return;
    }
    // A window that never came to exist is owned by no parent.
    if (view->GetHandle() == nullptr) {
        delete view;
    } else {
        view->Destroy();
    }
}
