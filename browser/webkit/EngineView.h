#pragma once

#include <webkit2/webkit2.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "browser/BrowserControl.h"
#include "browser/PopupGate.h"
#include "browser/webkit/ContextMenu.h"
#include "browser/webkit/Discard.h"
#include "browser/webkit/DrawGate.h"
#include "browser/webkit/Permissions.h"
#include "browser/webkit/ProcessShare.h"
#include "platform/GObjectPtr.h"

class wxEvtHandler;

namespace browser {

// One engine view and what its signals mean to a page. It turns them into the page's
// events (held back while no page listens yet), and shows our own pages where the engine
// could not show the document: a failed load, a bad certificate, a crashed web process.
class EngineView {
  public:
    // Takes a new view (its floating reference) and keeps it alive. related: the view it was
    // made related to, so it runs in that one's web process; openedByPage: made for a page's
    // own new-window request.
    explicit EngineView(GtkWidget* view, EngineView* related = nullptr, bool openedByPage = false);
    ~EngineView();
    EngineView(const EngineView&) = delete;
    EngineView& operator=(const EngineView&) = delete;

    // The engine view object of a view, or null when it has none (any more).
    static EngineView* Of(WebKitWebView* view);
    // An open view whose web process a new page of url may share; null when none may.
    static EngineView* ToJoin(const std::string& url);

    WebKitWebView* View() const { return WEBKIT_WEB_VIEW(widget.get()); }
    GtkWidget* Widget() const { return widget.get(); }

    // Events go to the page from now on. Those that happened before are delivered in order
    // from loop's next turn, ahead of any later one.
    void Attach(BrowserEvents& events, wxEvtHandler& loop);

    void Load(const std::string& url);
    void FindText(const std::string& text, FindOptions options, std::function<void(bool)> done);
    void FindFinish();
    bool HasDocument() const;
    // The shown document is one of our own pages in place of one that could not be shown.
    bool ShowsOwnPage() const { return showsOwnPage; }
    void GetDocumentSource(std::function<void(std::optional<std::string>)> done);
    // The main resource's bytes as received, written to path; done says whether it worked.
    void SaveDocument(const std::string& path, std::function<void(bool)> done);
    // The page with its resources as one MHTML file.
    void SaveArchive(const std::string& path, std::function<void(bool)> done);
    void RunScript(const std::string& script);
    // A word for the page's status text from outside the page (a download it started).
    void ShowStatus(const std::string& text) { SetStatus(text); }
    // A download of this view's started: a load under way that became it shows no document.
    void DownloadStarted();
    // The address of the shown document; after a load that showed nothing, not the address
    // that load went to.
    std::string ShownUri() const;

    // Runs the document's leave-page handlers for a close the user asked for; the page hears
    // whether it may go.
    void RequestClose();

    // What the view shows is no document of its back/forward list: the list was replaced, or
    // its web process ended. Until the next document shows.
    void HistoryNotShown() { entryShown = false; }

    ViewDiscard& Discard() { return discard; }
    const ViewDiscard& Discard() const { return discard; }

    // done runs once, when the load under way (or the next one) has finished.
    void WhenLoaded(std::function<void()> done);
    // What waits for before's load waits for this view's instead: it takes before's place.
    void Replaces(EngineView& before);
    // Keeps the view ready for a page to come: its web process starts, and ready runs once it
    // is up. Should the process end before a page takes the view, ended runs in place of
    // showing anything.
    void StandBy(std::function<void()> ready, std::function<void()> ended);
    // A page takes the view kept ready, for a first load of url.
    void LeaveStandby(const std::string& url);

  private:
    using Event = std::function<void(BrowserEvents&)>;

    static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, EngineView* self);
    static void OnLoadChanged(WebKitWebView*, WebKitLoadEvent loadEvent, EngineView* self);
    static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent loadEvent, gchar* uri,
                                 GError* error, EngineView* self);
    static gboolean OnTlsFailed(WebKitWebView*, gchar* uri, GTlsCertificate*,
                                GTlsCertificateFlags problems, EngineView* self);
    static void OnTitle(WebKitWebView*, GParamSpec*, EngineView* self);
    static void OnUri(WebKitWebView*, GParamSpec*, EngineView* self);
    static void OnLoading(WebKitWebView*, GParamSpec*, EngineView* self);
    static void OnHistoryChanged(WebKitBackForwardList*, WebKitBackForwardListItem*, gpointer,
                                 EngineView* self);
    static void OnMouseTarget(WebKitWebView*, WebKitHitTestResult* hit, guint, EngineView* self);
    static gboolean OnLeave(GtkWidget*, GdkEventCrossing* crossing, EngineView* self);
    static gboolean OnUserInput(GtkWidget*, GdkEvent* event, EngineView* self);
    static GtkWidget* OnCreate(WebKitWebView*, WebKitNavigationAction* action, EngineView* self);
    static void OnTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                             EngineView* self);
    static void OnFound(WebKitFindController*, guint, EngineView* self);
    static void OnNotFound(WebKitFindController*, EngineView* self);
    static void OnClose(WebKitWebView*, EngineView* self);
    static gboolean OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, EngineView* self);
    static gboolean OnPermissionRequest(WebKitWebView*, WebKitPermissionRequest* request,
                                        EngineView* self);
    static gboolean OnShowNotification(WebKitWebView* view, WebKitNotification* notification,
                                       EngineView* self);
    static void OnNotificationClicked(WebKitNotification*, WebKitWebView* view);

    // Holds the request and asks the page; a notification request is refused without asking
    // when the desktop has no service to show notifications.
    void AskPermission(WebKitPermissionRequest* request);
    void AskPage(const PermissionRequest& request, unsigned id);
    static gboolean OnAuthenticate(WebKitWebView*, WebKitAuthenticationRequest* request, gpointer);

    bool BeforeNavigate(const std::string& url);
    // A user's middle click or Ctrl+click on a link: ignored here, its link handed to the page
    // to open behind it. False for every other decision.
    bool OpenInBackground(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
    // Holds a navigation that would send a form's data again until the page has asked the
    // user. Refused, the page keeps what it shows, or shows why it shows nothing.
    void AskToResend(WebKitPolicyDecision* decision, const std::string& url);
    void NotResent(const std::string& url);
    // Shows why the engine will not load url, which it would not say itself.
    void ShowRestrictedPort(const std::string& url);
    ContextMenu::Actions MenuActions();
    void Deliver(Event event);
    void Flush();
    void QueryCommandState();
    void SetStatus(const std::string& text);
    void ShowOwnPage(const std::string& html, const std::string& uri);
    void NameUntitledDocument();
    // A navigation that was asked for showed nothing: the page names its shown document again.
    void StayedOnDocument();
    // A load ended without showing a document: the page hears again what it shows.
    void EndedWithoutDocument();
    // The shown document moved to another address of its own, or (evenInPlace) was sent to the
    // one it is at: the page hears the address, and the document's title again.
    void FollowWithinDocument(bool evenInPlace);
    // A navigation that went ahead to url, which may be the place the document is at.
    void FollowToSamePlace(const std::string& url);
    void FindAnswered(bool found);
    void AnswerClose(bool mayClose);
    // The document's question whether to leave it is open until its web process answers again.
    void WatchLeaveQuestion();
    std::string Uri() const;

    platform::GObjectPtr<GtkWidget> widget;
    platform::GObjectPtr<GCancellable> cancellable;
    BrowserEvents* events = nullptr;
    bool flushPending = false;
    std::deque<Event> queued;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    bool committed = false;       // the load under way has shown its document
    bool titled = false;          // the shown document has reported its title
    unsigned documents = 0;       // documents shown so far: tells a late answer from a current one
    bool hasDocument = false;     // some document has been shown
    bool becameDownload = false;  // the load under way turned into a download
    bool entryShown = false;      // a document of the back/forward list is shown
    // The address of the document shown, as its load left it.
    std::string documentUri;
    // The address our own page was last asked to stand in for, until it shows; whether the
    // document shown is such a page.
    std::optional<std::string> ownPageUri;
    bool showsOwnPage = false;
    // The last load ended without showing anything: the engine's address may still be where
    // that load went, so the document's own is the address.
    bool endedEmpty = false;
    // The program has just asked for an address on a port the engine refuses; the next
    // decision is the page's own, not one of its frames'.
    bool restrictedLoadAsked = false;
    std::optional<bool> canGoBack;
    std::optional<bool> canGoForward;
    std::string status;
    PopupGate popups;
    ProcessShare share;
    // After widget, which it needs.
    ContextMenu contextMenu;

    std::deque<std::function<void(bool)>> findAnswers;
    std::string lastFindText;
    unsigned lastFindFlags = 0;

    ViewDiscard discard{View()};
    // Never used directly: it watches the view's own signals.
    DrawGate drawGate{View()};

    HeldPermissions permissions;

    std::function<void()> onLoaded;
    std::function<void()> onStandbyEnded;

    // A close the user asked for waits for the document's answer; the document's question
    // whether to leave it is open, for that close or for a navigation.
    bool closeAsked = false;
    bool leaveQuestion = false;
    unsigned leaveQuestions = 0;  // tells the watch of the open question from earlier ones
    unsigned closeRequests = 0;   // tells the wait of the current request from earlier ones
};

}  // namespace browser
