#pragma once

#include <memory>

class CMainFrame;
class CTabrinoDoc;
class wxClassInfo;

// Ties the document, the main frame and the frame's view together, each made by its class.
class CSingleDocTemplate {
  public:
    CSingleDocTemplate(int resourceId, wxClassInfo* documentClass, wxClassInfo* frameClass,
                       wxClassInfo* viewClass);
    ~CSingleDocTemplate();

    // Makes the document, the frame with its view, and runs the view's initial update.
    // Returns the frame, or null when any of them could not be made.
    CMainFrame* OpenDocumentFile();

    int GetResourceId() const { return resourceId; }

  private:
    int resourceId;
    wxClassInfo* documentClass;
    wxClassInfo* frameClass;
    wxClassInfo* viewClass;
    std::unique_ptr<CTabrinoDoc> document;
};
