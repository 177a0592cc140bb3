/*
 * Keeps one unused EngineView prepared for the next page. PageOpened waits for the opened page to
 * load, then a low-priority idle callback makes the spare if the rule still wants one. StandBy's
 * callbacks report that it is ready or that its process ended, and TakeFor hands it over only once
 * it is ready. Drop and ProcessEnded inform the rule and withdraw a pending request.
 */
#include "browser/webkit/SpareView.h"

#include <utility>

#include "browser/SiteRule.h"
#include "browser/webkit/EngineView.h"
#include "browser/webkit/WebKitEngine.h"
#include "platform/DiagLog.h"

namespace browser {

SpareView::SpareView() = default;

SpareView::~SpareView() {
    if (idleSource != 0) {
        g_source_remove(idleSource);
    }
    if (spare) {
        platform::DiagLog::Write("spare-dropped", {{"reason", "exit"}});
    }
    spare.reset();
    ended.reset();
}

void SpareView::PageOpened(EngineView& view, bool newSite) {
    rule.PageOpened(newSite);
    if (!rule.Wanted() || spare) {
        return;
    }
    // The page may finish loading after this object is gone; the weak pointer to alive detects
    // that before this is used.
    view.WhenLoaded([this, weak = std::weak_ptr<bool>(alive)] {
        if (weak.lock()) {
            makeAsked = true;
            MakeWhenIdle();
        }
    });
}

void SpareView::MakeWhenIdle() {
    if (idleSource == 0) {
        idleSource = g_idle_add_full(G_PRIORITY_LOW, &SpareView::OnIdle, this, nullptr);
    }
}

gboolean SpareView::OnIdle(gpointer data) {
    auto* const self = static_cast<SpareView*>(data);
    // Cleared first, as the source ends with this call. A stale id would stop MakeWhenIdle from
    // queuing again.
    self->idleSource = 0;
    self->ended.reset();
    if (std::exchange(self->makeAsked, false) && self->rule.Wanted() && !self->spare) {
        self->Make();
    }
    return G_SOURCE_REMOVE;
}

void SpareView::Make() {
    // Made exactly as any page's view, so a page can take it as it is.
    spare = std::make_unique<EngineView>(WebKitEngine::Get()->NewView());
    ready = false;
    spare->StandBy(
        [this] {
            ready = true;
            platform::DiagLog::Write("spare-ready");
        },
        [this] { ProcessEnded(); });
}

std::unique_ptr<EngineView> SpareView::TakeFor(const std::string& url) {
    // An address without a site gets no spare, which stays for a later page.
    if (!spare || !ready || SiteOf(url).empty()) {
        return nullptr;
    }
    ready = false;
    spare->LeaveStandby(url);
    platform::DiagLog::Write("spare-taken", {{"url", url}});
    return std::move(spare);
}

void SpareView::Drop(const char* reason) {
    rule.Dropped();
    makeAsked = false;
    if (!spare) {
        return;
    }
    platform::DiagLog::Write("spare-dropped", {{"reason", reason}});
    ready = false;
    spare.reset();
}

void SpareView::ProcessEnded() {
    // Inside the view's own signal: it goes once that is over.
    rule.Dropped();
    makeAsked = false;
    ready = false;
    platform::DiagLog::Write("spare-dropped", {{"reason", "process-ended"}});
    // Parked in ended, the view is destroyed by the next OnIdle, or by the destructor if that
    // comes first.
    ended = std::move(spare);
    MakeWhenIdle();
}

}  // namespace browser
