/*
 * Creates the document and the main frame from their class information and joins them. The
 * document comes first because LoadFrame is given it along with the view class. The template keeps
 * the document, while a frame that loaded is left to the toolkit.
 */
#include "app/DocTemplate.h"

#include "app/TabrinoDoc.h"
#include "frame/MainFrame.h"

CSingleDocTemplate::CSingleDocTemplate(int resourceId, wxClassInfo* documentClass,
                                       wxClassInfo* frameClass, wxClassInfo* viewClass)
    : resourceId(resourceId),
      documentClass(documentClass),
      frameClass(frameClass),
      viewClass(viewClass) {}

CSingleDocTemplate::~CSingleDocTemplate() = default;

CMainFrame* CSingleDocTemplate::OpenDocumentFile() {
    // Held as a plain object until the cast succeeds, so an object of the wrong class is still
    // deleted.
    std::unique_ptr<wxObject> documentObject(documentClass->CreateObject());
    auto* const newDocument = dynamic_cast<CTabrinoDoc*>(documentObject.get());
    if (newDocument == nullptr || !newDocument->OnNewDocument()) {
        return nullptr;
    }
    documentObject.release();
    // A further call deletes the document of the call before.
    document.reset(newDocument);

    std::unique_ptr<wxObject> frameObject(frameClass->CreateObject());
    auto* const frame = dynamic_cast<CMainFrame*>(frameObject.get());
    if (frame == nullptr) {
        return nullptr;
    }
    frameObject.release();
    if (!frame->LoadFrame(document.get(), viewClass)) {
        // A frame window is deleted by the toolkit once it exists; before that, by us.
        if (frame->GetHandle() != nullptr) {
            frame->Destroy();
        } else {
            delete frame;
        }
        return nullptr;
    }
    frame->InitialUpdateFrame();
    return frame;
}
