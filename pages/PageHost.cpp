/*
 * Passes a page's reports on to the window's setters only while that page is in front. Other
 * reports are dropped, not queued: nothing here replays them when the page comes to the front
 * later.
 */
#include "pages/PageHost.h"

#include "pages/IEView.h"
#include "platform/DiagLog.h"

bool PageHost::IsFront(const CIEView& page) {
    // IsShownOnScreen also needs the parents shown, so the active page of a hidden window reports
    // nothing.
    return page.IsActive() && page.IsShownOnScreen();
}

void PageHost::ShowAddress(const CIEView& page, const std::string& url) {
    if (IsFront(page)) {
        platform::DiagLog::Write("address-text", {{"url", url}}, {{"page", page.GetSerial()}});
        SetAddressText(url);
    }
}

void PageHost::ShowTitle(const CIEView& page, const std::string& title) {
    if (IsFront(page)) {
        SetPageTitle(title);
    }
}

void PageHost::ShowTextSize(const CIEView& page, int zoomCode) {
    if (IsFront(page)) {
        SetZoomCode(zoomCode);
    }
}

void PageHost::ShowBackForward(const CIEView& page, bool back, bool forward) {
    if (IsFront(page)) {
        SetBackEnabled(back);
        SetForwardEnabled(forward);
    }
}

void PageHost::ShowPageMessage(const CIEView& page, const std::string& text) {
    if (IsFront(page)) {
        SetPageMessage(text);
    }
}
