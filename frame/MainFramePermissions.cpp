// What sites may use: the answers the user asked to be remembered, and going to a page from
// a notification it showed.
#include "browser/PermissionStore.h"
#include "frame/MainFrame.h"
#include "pages/IEView.h"
#include "platform/InputHook.h"

browser::PermissionStore* CMainFrame::GetPermissions() const {
    return permissions.get();
}

void CMainFrame::BringToFront(CIEView& page) {
    if (const int index = IndexOfPage(page.GetSerial()); index >= 0) {
        SelectPage(index);
    }
    ShowWindow();
    platform::PresentWindow(this, "");
}
