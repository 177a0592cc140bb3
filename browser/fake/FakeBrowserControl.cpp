#include "browser/fake/FakeBrowserControl.h"

#include <wx/window.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <utility>
#include <vector>

#include "browser/BrowserSettings.h"
#include "browser/OwnPageTitles.h"
#include "browser/TextSize.h"
#include "browser/TypedText.h"
#include "platform/SessionFile.h"
#include "platform/UrlText.h"

namespace browser {
namespace {

constexpr std::string_view kHistoryHeader = "fake-history 1\n";

std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const auto newline = text.find('\n');
        lines.emplace_back(text.substr(0, newline));
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    }
    return lines;
}

std::uint64_t NextProcessGroup() {
    static std::uint64_t last = 0;
    return ++last;
}

std::string WithoutFragment(const std::string& url) {
    return url.substr(0, url.find('#'));
}

}  // namespace

FakeBrowserControl::FakeBrowserControl(wxWindow* parent, BrowserEvents& events,
                                       std::shared_ptr<const FakeSite> site,
                                       std::optional<std::string> preparedText)
    : window(new wxWindow(parent, wxID_ANY, wxPoint(0, 0), parent->GetClientSize(), wxBORDER_NONE)),
      events(events),
      site(std::move(site)),
      prepared(preparedText),
      processGroup(NextProcessGroup()) {
    window->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == window) {
            window = nullptr;
        }
        event.Skip();
    });
    if (preparedText) {
        LoadTypedText(preparedText->empty() ? BrowserSettings::Load().startPage : *preparedText);
    }
}

FakeBrowserControl::~FakeBrowserControl() {
    if (window != nullptr) {
        window->Destroy();
    }
}

void FakeBrowserControl::LoadTypedText(const std::string& text) {
    const auto url = UrlToLoad(text);
    if (!url.empty()) {
        StartLoad(url, LoadKind::New);
    }
}

void FakeBrowserControl::GoHome() {
    calls.emplace_back("GoHome");
    if (!prepared.AdoptsHome()) {
        LoadTypedText(BrowserSettings::Load().startPage);
    }
}

void FakeBrowserControl::Navigate2(const std::string& url) {
    calls.push_back("Navigate2 " + url);
    if (!prepared.AdoptsNavigation(url)) {
        LoadTypedText(url);
    }
}

void FakeBrowserControl::GoBack() {
    calls.emplace_back("GoBack");
    prepared.Forget();
    if (historyIndex > 0) {
        StartLoad(history[historyIndex - 1], LoadKind::History, historyIndex - 1);
    }
}

void FakeBrowserControl::GoForward() {
    calls.emplace_back("GoForward");
    prepared.Forget();
    if (historyIndex + 1 < static_cast<int>(history.size())) {
        StartLoad(history[historyIndex + 1], LoadKind::History, historyIndex + 1);
    }
}

void FakeBrowserControl::Stop() {
    calls.emplace_back("Stop");
    prepared.Forget();
    if (!loading) {
        return;
    }
    CancelLoad();
    // The engine goes back to the shown document's address a moment later.
    Post([this] { location = shownUrl; });
}

void FakeBrowserControl::Refresh() {
    calls.emplace_back("Refresh");
    prepared.Forget();
    if (!shownUrl.empty()) {
        StartLoad(shownUrl, LoadKind::Reload);
    }
}

void FakeBrowserControl::GoSearch() {
    calls.emplace_back("GoSearch");
    prepared.Forget();
    StartLoad(BrowserSettings::Load().SearchHomeUrl(), LoadKind::New);
}

bool FakeBrowserControl::SetTextSizeLevel(int level) {
    calls.push_back("SetTextSizeLevel " + std::to_string(level));
    if (level < 0 || level >= kTextSizeLevels) {
        return false;
    }
    textSizeLevel = level;
    return true;
}

void FakeBrowserControl::FindText(const std::string& text, FindOptions options,
                                  std::function<void(bool found)> done) {
    calls.push_back("FindText " + text);
    if (text.empty()) {
        if (done) {
            done(false);
        }
        return;
    }
    const bool found = options.matchCase
                           ? shownSource.find(text) != std::string::npos
                           : platform::AsciiLower(shownSource).find(platform::AsciiLower(text)) !=
                                 std::string::npos;
    if (window != nullptr && done) {
        window->CallAfter([done, found] { done(found); });
    }
}

void FakeBrowserControl::SaveDocument(const std::string& path, SaveFormat format,
                                      std::function<void(bool saved)> done) {
    calls.push_back("SaveDocument " + path +
                    (format == SaveFormat::SingleFile ? " mhtml" : " html"));
    if (!HasDocument()) {
        done(false);
        return;
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    const bool saved = static_cast<bool>(file << shownSource) && static_cast<bool>(file.flush());
    if (window != nullptr) {
        window->CallAfter([done, saved] { done(saved); });
    }
}

void FakeBrowserControl::GetDocumentSource(std::function<void(std::optional<std::string>)> done) {
    calls.emplace_back("GetDocumentSource");
    if (!HasDocument()) {
        done(std::nullopt);
        return;
    }
    if (window != nullptr) {
        window->CallAfter([done, source = shownSource] { done(source); });
    }
}

void FakeBrowserControl::SetRegisterAsBrowser(bool on) {
    calls.push_back(std::string("SetRegisterAsBrowser ") + (on ? "on" : "off"));
    registeredAsBrowser = on;
}

std::string FakeBrowserControl::GetHistoryState() const {
    if (historyIndex < 0) {
        return {};
    }
    std::string state(kHistoryHeader);
    state += std::to_string(historyIndex) + "\n";
    for (const auto& url : history) {
        state += url + "\n";
    }
    return state + "end\n";
}

bool FakeBrowserControl::RestoreHistoryState(const std::string& state) {
    calls.emplace_back("RestoreHistoryState");
    prepared.Forget();
    if (!state.starts_with(kHistoryHeader) || !state.ends_with("\nend\n")) {
        return false;
    }
    auto lines = Lines(std::string_view(state).substr(kHistoryHeader.size()));
    lines.pop_back();
    if (lines.size() < 2 || lines[0].empty() || lines[0].size() > 6 ||
        !std::all_of(lines[0].begin(), lines[0].end(),
                     [](unsigned char c) { return std::isdigit(c) != 0; })) {
        return false;
    }
    const std::size_t index = std::stoul(lines[0]);
    lines.erase(lines.begin());
    if (index >= lines.size() ||
        !std::all_of(lines.begin(), lines.end(), platform::IsRestorableUrl)) {
        return false;
    }
    history = std::move(lines);
    historyIndex = static_cast<int>(index);
    StartLoad(history[index], LoadKind::History, static_cast<int>(index));
    return true;
}

bool FakeBrowserControl::CanDiscard() const {
    return HasDocument() && !IsLoading() && !playingAudio && !discarded;
}

void FakeBrowserControl::HasEditedText(std::function<void(bool edited)> done) {
    calls.emplace_back("HasEditedText");
    if (window != nullptr) {
        window->CallAfter([done, edited = editedText, weak = std::weak_ptr<bool>(alive)] {
            if (weak.lock()) {
                done(edited);
            }
        });
    }
}

bool FakeBrowserControl::Discard() {
    calls.emplace_back("Discard");
    if (!discarded && !CanDiscard()) {
        return false;
    }
    discarded = true;
    return true;
}

void FakeBrowserControl::Restore() {
    calls.emplace_back("Restore");
    if (std::exchange(discarded, false)) {
        StartLoad(shownUrl, LoadKind::Reload);
    }
}

std::vector<std::string> FakeBrowserControl::BackList() const {
    if (historyIndex <= 0) {
        return {};
    }
    return {history.begin(), history.begin() + historyIndex};
}

std::vector<std::string> FakeBrowserControl::ForwardList() const {
    if (historyIndex < 0) {
        return {};
    }
    return {history.begin() + historyIndex + 1, history.end()};
}

bool FakeBrowserControl::FireBeforeNavigate(const std::string& url) {
    bool cancel = false;
    events.OnBeforeNavigate2(url, cancel);
    return cancel;
}

void FakeBrowserControl::FireNavigateComplete(const std::string& url) {
    events.OnNavigateComplete2(url);
}

void FakeBrowserControl::FireDocumentComplete(const std::string& url) {
    events.OnDocumentComplete(url);
}

void FakeBrowserControl::FireTitleChange(const std::string& text) {
    events.OnTitleChange(text);
}

void FakeBrowserControl::FireCommandState(long command, bool enable) {
    events.OnCommandStateChange(command, enable);
}

void FakeBrowserControl::FireStatusText(const std::string& text) {
    events.OnStatusTextChange(text);
}

void FakeBrowserControl::FireOpenInBackground(const std::string& url) {
    events.OnOpenInBackground(url);
}

void FakeBrowserControl::FireShowSource() {
    events.OnShowSource();
}

void FakeBrowserControl::FirePopupRefused() {
    events.OnPopupRefused();
}

void FakeBrowserControl::FireLoadBecameDownload() {
    CancelLoad();
    events.OnLoadBecameDownload();
}

void FakeBrowserControl::RequestClose() {
    calls.emplace_back("RequestClose");
    if (closeQuestionOpen) {
        closeAsked = true;
        PostCloseEvent([](BrowserEvents& sink) { sink.OnCloseQuestion(); });
        return;
    }
    if (closeReply == CloseReply::Agree) {
        PostCloseEvent([](BrowserEvents& sink) { sink.OnCloseAnswered(true); });
        return;
    }
    closeAsked = true;
    closeQuestionOpen = true;
    PostCloseEvent([](BrowserEvents& sink) { sink.OnCloseQuestion(); });
}

void FakeBrowserControl::AskToLeaveForNavigation() {
    closeQuestionOpen = true;
    questionForNavigation = true;
}

bool FakeBrowserControl::AnswerCloseQuestion(bool leave) {
    if (!std::exchange(closeQuestionOpen, false)) {
        return false;
    }
    const bool forNavigation = std::exchange(questionForNavigation, false);
    const bool mayClose = leave && !forNavigation;
    if (std::exchange(closeAsked, false)) {
        PostCloseEvent([mayClose](BrowserEvents& sink) { sink.OnCloseAnswered(mayClose); });
    }
    return true;
}

void FakeBrowserControl::PostCloseEvent(std::function<void(BrowserEvents&)> event) {
    if (window != nullptr) {
        window->CallAfter([this, event = std::move(event), weak = std::weak_ptr<bool>(alive)] {
            if (weak.lock()) {
                event(events);
            }
        });
    }
}

void FakeBrowserControl::FireConfirmResubmit(const std::string& url) {
    events.OnConfirmResubmit(url, [this, weak = std::weak_ptr<bool>(alive), url](bool resend) {
        if (!weak.lock()) {
            return;
        }
        calls.push_back(resend ? "Resubmit resend" : "Resubmit refused");
        if (resend) {
            StartLoad(url, LoadKind::Reload);
        }
    });
}

void FakeBrowserControl::FirePermissionRequest(const PermissionRequest& request) {
    events.OnPermissionRequest(
        request, [this, weak = std::weak_ptr<bool>(alive), documents = permissionDocument,
                  kind = std::string(KindKey(request.kind))](bool allow) {
            if (weak.lock() && documents == permissionDocument) {
                calls.push_back(std::string("Permission ") + (allow ? "allow " : "deny ") + kind);
            }
        });
}

void FakeBrowserControl::FirePermissionRequestsDropped() {
    ++permissionDocument;
    events.OnPermissionRequestsDropped();
}

BrowserControl* FakeBrowserControl::FireNewWindow(const std::string& url) {
    BrowserControl* target = nullptr;
    bool cancel = false;
    events.OnNewWindow2(target, cancel);
    if (cancel || target == nullptr) {
        return target;
    }
    auto* const fake = dynamic_cast<FakeBrowserControl*>(target->GetApplication());
    if (fake != nullptr && fake != this && !url.empty()) {
        // As the engine does: the target's view is made anew for the request.
        fake->CancelLoad();
        fake->prepared.Forget();
        fake->history.clear();
        fake->historyIndex = -1;
        fake->reportedBack.reset();
        fake->reportedForward.reset();
        fake->shownUrl.clear();
        fake->shownSource.clear();
        fake->shownTitle.clear();
        fake->StartLoad(url, LoadKind::New);
    }
    return target;
}

void FakeBrowserControl::Crash() {
    if (shownUrl.empty()) {
        return;
    }
    CancelLoad();
    StartLoad(shownUrl, LoadKind::OwnPage);
}

void FakeBrowserControl::CancelLoad() {
    steps.clear();
    loading = false;
    stepPosted = false;
    ++generation;
}

void FakeBrowserControl::Post(std::function<void()> step) {
    steps.push_back(std::move(step));
    Schedule();
}

void FakeBrowserControl::Schedule() {
    if (stepPosted || window == nullptr) {
        return;
    }
    stepPosted = true;
    window->CallAfter([this, weak = std::weak_ptr<bool>(alive), posted = generation] {
        if (weak.lock() && posted == generation) {
            RunNextStep();
        }
    });
}

void FakeBrowserControl::RunNextStep() {
    stepPosted = false;
    if (steps.empty()) {
        return;
    }
    const auto step = std::move(steps.front());
    steps.pop_front();
    step();
    if (stepObserver) {
        stepObserver();
    }
    if (!steps.empty()) {
        Schedule();
    }
}

void FakeBrowserControl::QueryCommandState() {
    const bool back = historyIndex > 0;
    const bool forward = historyIndex + 1 < static_cast<int>(history.size());
    if (reportedForward != forward) {
        reportedForward = forward;
        FireCommandState(kCommandForward, forward);
    }
    if (reportedBack != back) {
        reportedBack = back;
        FireCommandState(kCommandBack, back);
    }
}

void FakeBrowserControl::MoveWithinDocument(const std::string& url, LoadKind kind, int toIndex) {
    CancelLoad();
    location = url;
    // The engine asks before it leaves for a place it was sent to, not before it goes back
    // or forward between the places of one document.
    if (kind == LoadKind::New) {
        Post([this, url] {
            if (FireBeforeNavigate(url)) {
                location = shownUrl;
                return;
            }
            history.resize(static_cast<std::size_t>(historyIndex + 1));
            history.push_back(url);
            historyIndex = static_cast<int>(history.size()) - 1;
            MovedWithinDocument(url);
        });
        return;
    }
    Post([this, url, toIndex] {
        historyIndex = toIndex;
        MovedWithinDocument(url);
    });
}

void FakeBrowserControl::MovedWithinDocument(const std::string& url) {
    QueryCommandState();
    shownUrl = url;
    FireNavigateComplete(url);
    FireDocumentComplete(url);
    FireTitleChange(shownTitle.empty() ? url : shownTitle);
}

void FakeBrowserControl::StartLoad(const std::string& url, LoadKind kind, int toIndex) {
    // A fragment of the shown document's address is a place in it, and back or forward the
    // fake takes such entries for places of one document; sent again to the address it
    // shows, the engine loads the document anew.
    const bool toPlace =
        kind == LoadKind::New
            ? url.find('#') != std::string::npos
            : kind == LoadKind::History && (url + shownUrl).find('#') != std::string::npos;
    if (toPlace && !loading && !shownUrl.empty() && url != shownUrl &&
        WithoutFragment(url) == WithoutFragment(shownUrl)) {
        MoveWithinDocument(url, kind, toIndex);
        return;
    }
    CancelLoad();
    loading = true;
    const FakePage page = site->PageFor(url);
    if (kind != LoadKind::Reload && kind != LoadKind::OwnPage) {
        location = url;
    }
    if (kind == LoadKind::History) {
        Post([this, toIndex] {
            historyIndex = toIndex;
            QueryCommandState();
        });
    }
    if (kind != LoadKind::OwnPage) {
        Post([this, url] {
            if (FireBeforeNavigate(url)) {
                CancelLoad();
                location = shownUrl;
            }
        });
    }
    // The engine looks at its history as the load starts.
    Post([this] { QueryCommandState(); });
    if (page.hangs && kind != LoadKind::OwnPage) {
        return;
    }
    // Our own page after a crash is a history entry of its own, as in the engine.
    if (kind == LoadKind::New || kind == LoadKind::OwnPage) {
        Post([this, url] {
            history.resize(static_cast<std::size_t>(historyIndex + 1));
            history.push_back(url);
            historyIndex = static_cast<int>(history.size()) - 1;
            QueryCommandState();
        });
    }
    const bool ownPage = kind == LoadKind::OwnPage || page.unreachable;
    const std::string documentTitle = kind == LoadKind::OwnPage ? kCrashedTitle
                                      : page.unreachable        ? kLoadFailedTitle
                                                                : page.title;
    Post([this, url, source = ownPage ? std::string() : page.source, documentTitle, ownPage] {
        shownUrl = url;
        shownOwnPage = ownPage;
        shownSource = source;
        shownTitle = documentTitle;
        location = url;
        FireNavigateComplete(url);
    });
    if (!ownPage) {
        for (const auto& frame : page.frames) {
            Post([this, frame] { FireBeforeNavigate(frame); });
        }
    }
    // As the engine does, a document without a title is named by its address.
    const std::string title = documentTitle.empty() ? url : documentTitle;
    Post([this, title] { FireTitleChange(title); });
    Post([this, url] {
        loading = false;
        FireDocumentComplete(url);
    });
}

}  // namespace browser
