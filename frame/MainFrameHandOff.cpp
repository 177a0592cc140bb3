// The receiving side of a later start's hand-off.
#include "frame/HandOffReceiver.h"
#include "frame/MainFrame.h"
#include "pages/IEView.h"
#include "platform/DiagLog.h"
#include "platform/InputHook.h"

bool CMainFrame::IsIconic() {
    // A window minimised to the notification area is hidden, and restored like a minimised one.
    return IsIconized() || !IsShown();
}

void CMainFrame::ShowWindow() {
    Iconize(false);
    Show();
}

void CMainFrame::SetForeground(const std::string& startupToken) {
    platform::PresentWindow(this, startupToken.c_str());
}

bool CMainFrame::OnCopyData(const platform::CopyDataRecord& record) {
    const std::string url = platform::UrlFromRecord(record);
    platform::DiagLog::Write("handoff-received", {{"url", url}});
    if (CIEView* const page = OnOpenPage()) {
        page->NavigateTo(url);
    }
    return true;
}
