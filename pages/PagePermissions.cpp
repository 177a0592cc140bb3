/*
 * Answers a page's permission requests from the store when it holds an answer for the origin, and
 * otherwise queues them for the user. The head of the queue is the question in the bar; Ask,
 * SetFront and Answered call ShowFirst, which shows it once the page is in front and the bar is
 * free. A request leaves the queue through the user's answer or through DropAll, which refuses it.
 */
#include "pages/PagePermissions.h"

#include <utility>

#include "browser/PermissionStore.h"
#include "pages/PermissionBar.h"
#include "platform/DiagLog.h"

using platform::DiagLog;

namespace {

void LogAnswer(const browser::PermissionRequest& request, long long page, bool allow,
               const char* by, bool remembered) {
    DiagLog::Write("permission-answer",
                   {{"kind", std::string(browser::KindKey(request.kind))},
                    {"origin", browser::OriginOf(request.url)},
                    {"answer", allow ? "allow" : "deny"},
                    {"by", by}},
                   {{"page", page}, {"remembered", remembered ? 1 : 0}});
}

std::string RectText(const wxRect& rect) {
    return std::to_string(rect.x) + "," + std::to_string(rect.y) + "," +
           std::to_string(rect.width) + "," + std::to_string(rect.height);
}

}  // namespace

PagePermissions::PagePermissions(wxWindow& owner, long long pageSerial,
                                 std::function<browser::PermissionStore*()> answers,
                                 std::function<void()> relayout)
    : page(owner), serial(pageSerial), store(std::move(answers)), layout(std::move(relayout)) {}

void PagePermissions::Ask(const browser::PermissionRequest& request,
                          std::function<void(bool allow)> answer) {
    const std::string origin = browser::OriginOf(request.url);
    DiagLog::Write("permission-asked",
                   {{"kind", std::string(browser::KindKey(request.kind))}, {"origin", origin}},
                   {{"page", serial}});
    browser::PermissionStore* const answers = store();
    // A request with an empty origin is neither looked up here nor remembered in Answered, so it
    // goes to the queue each time.
    if (const auto kept = answers != nullptr && !origin.empty()
                              ? answers->Find(origin, request.kind)
                              : std::nullopt) {
        LogAnswer(request, serial, *kept, "remembered", true);
        answer(*kept);
        return;
    }
    pending.push_back({request, std::move(answer)});
    // With others ahead of it the request just waits, and Answered gets to it in turn.
    if (pending.size() == 1) {
        ShowFirst();
    }
}

void PagePermissions::DropAll() {
    // The queue is swapped for an empty one first, so a callback that calls Ask again does not
    // change the list being walked.
    for (Pending& waiting : std::exchange(pending, {})) {
        LogAnswer(waiting.request, serial, false, "dropped", false);
        waiting.answer(false);
    }
    if (bar != nullptr && bar->IsShown()) {
        bar->Dismiss();
        layout();
    }
}

void PagePermissions::SetFront(bool isFront) {
    front = isFront;
    if (front) {
        ShowFirst();
    }
}

wxWindow* PagePermissions::ShownBar() const {
    return bar != nullptr && bar->IsShown() ? bar : nullptr;
}

int PagePermissions::BarHeight() const {
    return ShownBar() != nullptr ? bar->GetBestSize().y : 0;
}

void PagePermissions::ShowFirst() {
    // Leaving a shown bar alone matters because asking again would clear a remember box the user
    // has already ticked.
    if (!front || pending.empty() || ShownBar() != nullptr) {
        return;
    }
    if (bar == nullptr) {
        bar = new CPermissionBar(&page,
                                 [this](bool allow, bool remember) { Answered(allow, remember); });
    }
    bar->Ask(browser::PermissionQuestion(pending.front().request));
    layout();
    // Logged from a later event, when the new layout has placed the bar. The question may be gone
    // by then, which LogBar checks.
    bar->CallAfter([this] { LogBar(); });
}

void PagePermissions::Answered(bool allow, bool remember) {
    if (pending.empty()) {
        return;
    }
    // Taken off the queue before its callback runs, since the callback may call Ask or DropAll and
    // change the queue.
    Pending answered = std::move(pending.front());
    pending.pop_front();
    const std::string origin = browser::OriginOf(answered.request.url);
    browser::PermissionStore* const answers = store();
    // If one of these conditions fails, the answer still holds for this one request but is logged
    // as not remembered.
    const bool kept = remember && answers != nullptr && !origin.empty() &&
                      answers->Remember(origin, answered.request.kind, allow);
    LogAnswer(answered.request, serial, allow, "user", kept);
    answered.answer(allow);
    // The bar has dismissed itself by now, so the page is laid out without it; ShowFirst lays out
    // again if another question follows.
    layout();
    ShowFirst();
}

void PagePermissions::LogBar() const {
    if (ShownBar() == nullptr || pending.empty()) {
        return;
    }
    const Pending& shown = pending.front();
    DiagLog::Write("permission-bar",
                   {{"kind", std::string(browser::KindKey(shown.request.kind))},
                    {"question", browser::PermissionQuestion(shown.request)},
                    {"bar", RectText(bar->GetScreenRect())},
                    {"allow", RectText(bar->AllowButton()->GetScreenRect())},
                    {"deny", RectText(bar->DenyButton()->GetScreenRect())}},
                   {{"page", serial}});
}
