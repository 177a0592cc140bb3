// The receiving side of a later start's hand-off.
#include "frame/HandOffReceiver.h"
#include "frame/MainFrame.h"
#include "pages/IEView.h"
#include "pages/PageAtUrl.h"
#include "platform/DiagLog.h"
#include "platform/InputHook.h"
#include "platform/RendezvousUrl.h"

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

// The record was received, so the result is true even when nothing is opened for it.
bool CMainFrame::OnCopyData(const platform::CopyDataRecord& record) {
    const std::string text = platform::UrlFromRecord(record);
    const auto url = platform::UrlToOpen(text);
    if (!url) {
        // A script from another process would run in a page of ours: no page is made for it.
        platform::DiagLog::Write("handoff-received", {{"url", text}, {"refused", "script"}});
        return true;
    }
    platform::DiagLog::Write("handoff-received", {{"url", text}, {"load", *url}});
    OpenPageAt(*url, [this] { return OnOpenPage(); });
    return true;
}
