#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "browser/BrowserControl.h"
#include "browser/PreparedLoad.h"
#include "browser/fake/FakeSite.h"

namespace browser {

// A browser control without an engine, for tests. It writes down every call, keeps a
// location, a text size, a history and the register flag, and loads pages of a scripted
// site with exactly the events, in the order, that the WebKitGTK control gives them, one
// event per turn of the event loop (never from inside the call that started the load).
// The Fire... calls raise single events at once, for tests that script them by hand.
class FakeBrowserControl : public BrowserControl {
  public:
    // preparedText: a load the factory was asked to start before this control existed.
    FakeBrowserControl(wxWindow* parent, BrowserEvents& events,
                       std::shared_ptr<const FakeSite> site,
                       std::optional<std::string> preparedText = std::nullopt);
    ~FakeBrowserControl() override;

    wxWindow* GetWindow() override { return window; }

    void GoHome() override;
    void Navigate2(const std::string& url) override;
    void GoBack() override;
    void GoForward() override;
    void Stop() override;
    void Refresh() override;
    void GoSearch() override;
    std::string GetLocationURL() const override { return location; }

    std::optional<int> GetTextSizeLevel() const override { return textSizeLevel; }
    bool SetTextSizeLevel(int level) override;

    void Cut() override { calls.emplace_back("Cut"); }
    void Copy() override { calls.emplace_back("Copy"); }
    void Paste() override { calls.emplace_back("Paste"); }
    void SelectAll() override { calls.emplace_back("SelectAll"); }
    bool IsTypingInOwnDialog() const override { return typingInOwnDialog; }
    bool MoveInOwnDialog(bool) override { return typingInOwnDialog; }
    // Writes the shown page's text, whatever the format.
    void SaveDocument(const std::string& path, SaveFormat format,
                      std::function<void(bool saved)> done) override;
    void Print() override { calls.emplace_back("Print"); }

    void FindText(const std::string& text, FindOptions options,
                  std::function<void(bool found)> done) override;
    void FindFinish() override { calls.emplace_back("FindFinish"); }

    bool HasDocument() const override { return !shownUrl.empty(); }
    bool ShowsOwnPage() const override { return shownOwnPage; }
    std::string GetDocumentTitle() const override { return shownTitle; }
    // The shown page's text; nullopt without a document.
    void GetDocumentSource(std::function<void(std::optional<std::string>)> done) override;

    // The back/forward list as text: a header, the current entry's index, one address a line,
    // an end line.
    std::string GetHistoryState() const override;
    bool RestoreHistoryState(const std::string& state) override;

    void SetRegisterAsBrowser(bool on) override;
    bool GetRegisterAsBrowser() const override { return registeredAsBrowser; }

    bool CanDiscard() const override;
    // Answers on a later turn of the event loop with what SetEditedText said.
    void HasEditedText(std::function<void(bool edited)> done) override;
    std::uint64_t ProcessGroup() const override { return processGroup; }
    // The page hears nothing, as from the engine; what it shows stays until it is restored.
    bool Discard() override;
    bool IsDiscarded() const override { return discarded; }
    // Reloads the shown page as Refresh does.
    void Restore() override;
    // What the page's document holds: a changed text field, a sound playing.
    void SetEditedText(bool edited) { editedText = edited; }
    void SetPlayingAudio(bool playing) { playingAudio = playing; }
    // The keyboard is in a text field of a dialog the engine shows over the page.
    void SetTypingInOwnDialog(bool typing) { typingInOwnDialog = typing; }
    // Every control has a group of its own unless a test puts some together.
    void SetProcessGroup(std::uint64_t group) { processGroup = group; }

    // What was called, one line each: "Navigate2 http://x", "SetTextSizeLevel 3", "GoBack".
    const std::vector<std::string>& Calls() const { return calls; }
    void ClearCalls() { calls.clear(); }
    bool IsLoading() const { return !steps.empty() || loading; }
    // Called after every step of a load, for tests that look at what each step left behind.
    void SetStepObserver(std::function<void()> observer) { stepObserver = std::move(observer); }
    // Oldest first, the current entry in neither.
    std::vector<std::string> BackList() const;
    std::vector<std::string> ForwardList() const;

    // Single events, raised at once. FireBeforeNavigate returns the page's cancel flag.
    bool FireBeforeNavigate(const std::string& url);
    void FireNavigateComplete(const std::string& url);
    void FireDocumentComplete(const std::string& url);
    void FireTitleChange(const std::string& text);
    void FireCommandState(long command, bool enable);
    void FireStatusText(const std::string& text);
    // The page is asked for a new window and hands back a target (or null). When the target
    // is a fake control and url is given, the target loads url as the engine would.
    BrowserControl* FireNewWindow(const std::string& url = {});
    // The page's web process dies: a page that shows a document shows our crashed page.
    void Crash();

    // What the user asks with the mouse or from the page's menu: a link to open behind the
    // page (the control itself loads nothing), the document's source.
    void FireOpenInBackground(const std::string& url);
    void FireShowSource();
    // The document's script asked for a new window without the user's gesture.
    void FirePopupRefused();

    // The load under way ended as a download: nothing of it is shown.
    void FireLoadBecameDownload();

    // How the document answers RequestClose: it agrees, or it asks the user, who answers
    // through AnswerCloseQuestion. Every answer comes on a later turn of the event loop.
    enum class CloseReply { Agree, Ask };
    void SetCloseReply(CloseReply reply) { closeReply = reply; }
    void RequestClose() override;
    // The user leaves the page or stays on it; false when no question is open.
    bool AnswerCloseQuestion(bool leave);
    bool IsAskingToStay() const { return closeQuestionOpen; }
    // The document asks the user whether to leave it for a navigation; the user's answer
    // goes through AnswerCloseQuestion, and a close asked for meanwhile is answered stay.
    void AskToLeaveForNavigation();

    // The engine would send a form's data for url again: the page is asked, and the answer is
    // written down ("Resubmit resend", "Resubmit refused"); a resend loads url again.
    void FireConfirmResubmit(const std::string& url);

    // The document asks to use something: the answer is written down ("Permission allow
    // geolocation", "Permission deny camera"), unless the document went first.
    void FirePermissionRequest(const PermissionRequest& request);
    // The document that asked went: its requests still open are refused.
    void FirePermissionRequestsDropped();

  private:
    enum class LoadKind { New, History, Reload, OwnPage };

    void StartLoad(const std::string& url, LoadKind kind, int historyIndex = -1);
    // A load of a place in the shown document (a fragment) loads nothing: the document moves.
    void MoveWithinDocument(const std::string& url, LoadKind kind, int historyIndex);
    void MovedWithinDocument(const std::string& url);
    void CancelLoad();
    void Post(std::function<void()> step);
    void Schedule();
    void RunNextStep();
    void QueryCommandState();
    void LoadTypedText(const std::string& text);
    void PostCloseEvent(std::function<void(BrowserEvents&)> event);

    wxWindow* window = nullptr;
    BrowserEvents& events;
    std::shared_ptr<const FakeSite> site;
    PreparedLoad prepared;

    std::vector<std::string> calls;
    // Counts the documents that went with permission requests: an answer after is too late.
    unsigned permissionDocument = 0;
    std::string location;
    std::string shownUrl;
    std::string shownSource;
    std::string shownTitle;
    bool shownOwnPage = false;
    std::vector<std::string> history;
    int historyIndex = -1;
    std::optional<bool> reportedBack;
    std::optional<bool> reportedForward;
    int textSizeLevel = 2;
    bool registeredAsBrowser = false;
    bool editedText = false;
    bool playingAudio = false;
    bool typingInOwnDialog = false;
    bool discarded = false;
    std::uint64_t processGroup = 0;
    CloseReply closeReply = CloseReply::Agree;
    bool closeQuestionOpen = false;
    bool closeAsked = false;
    bool questionForNavigation = false;

    std::deque<std::function<void()>> steps;
    std::function<void()> stepObserver;
    bool loading = false;
    bool stepPosted = false;
    unsigned generation = 0;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

}  // namespace browser
