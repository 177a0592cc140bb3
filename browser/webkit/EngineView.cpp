#include "browser/webkit/EngineView.h"

#include <wx/event.h>

#include <memory>
#include <utility>

#include "browser/BrowserSettings.h"
#include "browser/RestrictedPort.h"
#include "browser/webkit/DesktopNotifications.h"
#include "browser/webkit/DialogFocus.h"
#include "browser/webkit/DocumentText.h"
#include "browser/webkit/DownloadPolicy.h"
#include "browser/webkit/EditKeys.h"
#include "browser/webkit/ErrorPages.h"
#include "browser/webkit/Resubmit.h"
#include "browser/webkit/ScriptResult.h"
#include "browser/webkit/StartPage.h"
#include "browser/webkit/WebKitControl.h"
#include "platform/DiagLog.h"

namespace browser {
namespace {

constexpr const char* kSelfKey = "tabrino-engine-view";

// Our pages live at the failing address but belong to the program's own origin.
constexpr const char* kOwnPagesBase = "tabrino://error/";
// Where our own questions to a document run, apart from the page's scripts.
constexpr const char* kOwnScriptWorld = "tabrino";

// How long a close waits for a document that neither agrees nor asks the user: its web
// process is taken to be hung, and the page goes.
constexpr guint kCloseWaitSeconds = 3;

const char* TerminationName(WebKitWebProcessTerminationReason reason) {
    switch (reason) {
        case WEBKIT_WEB_PROCESS_CRASHED:
            return "crashed";
        case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
            return "exceeded-memory-limit";
        case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
            return "terminated-by-api";
    }
    return "unknown";
}

const char* ScriptDialogKind(WebKitScriptDialogType type) {
    switch (type) {
        case WEBKIT_SCRIPT_DIALOG_ALERT:
            return "alert";
        case WEBKIT_SCRIPT_DIALOG_CONFIRM:
            return "confirm";
        case WEBKIT_SCRIPT_DIALOG_PROMPT:
            return "prompt";
        case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
            return "before-unload";
    }
    return "unknown";
}

// Errors that are no failure to show: a stop, a load the policy turned away, a download.
bool IsQuietFailure(const GError* error) {
    return g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
           g_error_matches(error, WEBKIT_POLICY_ERROR,
                           WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) ||
           g_error_matches(error, WEBKIT_PLUGIN_ERROR, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD);
}

std::string ContentTypeOf(WebKitWebResource* resource) {
    WebKitURIResponse* const response = webkit_web_resource_get_response(resource);
    if (response == nullptr) {
        return {};
    }
    if (SoupMessageHeaders* const headers = webkit_uri_response_get_http_headers(response)) {
        if (const char* type = soup_message_headers_get_one(headers, "Content-Type")) {
            return type;
        }
    }
    const char* const mime = webkit_uri_response_get_mime_type(response);
    return mime != nullptr ? mime : "";
}

template <typename Done>
struct Request {
    Done done;
    std::string detail;
};

template <typename Done>
gpointer Pass(Done done, std::string detail = {}) {
    return std::make_unique<Request<Done>>(Request<Done>{std::move(done), std::move(detail)})
        .release();
}

template <typename Done>
std::unique_ptr<Request<Done>> Take(gpointer data) {
    return std::unique_ptr<Request<Done>>(static_cast<Request<Done>*>(data));
}

using SourceDone = std::function<void(std::optional<std::string>)>;
using TitleDone = std::function<void(std::optional<std::string>)>;
using SaveDone = std::function<void(bool)>;

// The main resource's bytes as they came, finished from its asynchronous request. Cancelled:
// the control went away and nobody is told.
struct ResourceData {
    bool cancelled = false;
    std::optional<std::string> bytes{};
};

ResourceData FinishResourceData(GObject* source, GAsyncResult* result) {
    gsize length = 0;
    g_autoptr(GError) error = nullptr;
    g_autofree guchar* bytes =
        webkit_web_resource_get_data_finish(WEBKIT_WEB_RESOURCE(source), result, &length, &error);
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        return {.cancelled = true};
    }
    if (bytes == nullptr) {
        return {};
    }
    return {.bytes = std::string(reinterpret_cast<const char*>(bytes), length)};
}

void SourceArrived(GObject* source, GAsyncResult* result, gpointer data) {
    const auto request = Take<SourceDone>(data);
    const ResourceData resource = FinishResourceData(source, result);
    if (resource.cancelled) {
        return;
    }
    request->done(resource.bytes
                      ? std::optional(DocumentTextAsUtf8(*resource.bytes, request->detail))
                      : std::nullopt);
}

void DocumentBytesArrived(GObject* source, GAsyncResult* result, gpointer data) {
    const auto request = Take<SaveDone>(data);
    const ResourceData resource = FinishResourceData(source, result);
    if (resource.cancelled) {
        return;
    }
    request->done(resource.bytes &&
                  g_file_set_contents(request->detail.c_str(), resource.bytes->data(),
                                      static_cast<gssize>(resource.bytes->size()), nullptr));
}

void DocumentTitleRead(GObject* source, GAsyncResult* result, gpointer data) {
    const auto request = Take<TitleDone>(data);
    const auto value = FinishScript(source, result);
    if (!value) {
        return;
    }
    std::optional<std::string> title;
    if (*value != nullptr && jsc_value_is_string(value->get())) {
        g_autofree char* text = jsc_value_to_string(value->get());
        title = text;
    }
    request->done(title);
}

// Whether the page's process answered a script (it ran, whatever it gave back).
using ReadyDone = std::function<void(bool)>;

void ScriptAnswered(GObject* source, GAsyncResult* result, gpointer data) {
    const auto request = Take<ReadyDone>(data);
    if (const auto value = FinishScript(source, result)) {
        request->done(*value != nullptr);
    }
}

void ArchiveSaved(GObject* source, GAsyncResult* result, gpointer data) {
    const auto request = Take<SaveDone>(data);
    g_autoptr(GError) error = nullptr;
    const bool saved = webkit_web_view_save_to_file_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        return;
    }
    request->done(saved);
}

}  // namespace

EngineView::EngineView(GtkWidget* view, EngineView* related, bool openedByPage)
    : widget(platform::AdoptSunk(view)),
      cancellable(g_cancellable_new()),
      share(View(), related != nullptr ? &related->share : nullptr, openedByPage),
      contextMenu(View(), MenuActions()) {
    GObject* const object = G_OBJECT(widget.get());
    g_signal_connect(object, "decide-policy", G_CALLBACK(&EngineView::OnDecidePolicy), this);
    g_signal_connect(object, "load-changed", G_CALLBACK(&EngineView::OnLoadChanged), this);
    g_signal_connect(object, "load-failed", G_CALLBACK(&EngineView::OnLoadFailed), this);
    g_signal_connect(object, "load-failed-with-tls-errors", G_CALLBACK(&EngineView::OnTlsFailed),
                     this);
    g_signal_connect(object, "notify::title", G_CALLBACK(&EngineView::OnTitle), this);
    g_signal_connect(object, "notify::uri", G_CALLBACK(&EngineView::OnUri), this);
    g_signal_connect(object, "notify::is-loading", G_CALLBACK(&EngineView::OnLoading), this);
    g_signal_connect(object, "mouse-target-changed", G_CALLBACK(&EngineView::OnMouseTarget), this);
    g_signal_connect(object, "leave-notify-event", G_CALLBACK(&EngineView::OnLeave), this);
    g_signal_connect(object, "button-press-event", G_CALLBACK(&EngineView::OnUserInput), this);
    g_signal_connect(object, "key-press-event", G_CALLBACK(&EngineView::OnUserInput), this);
    g_signal_connect(object, "create", G_CALLBACK(&EngineView::OnCreate), this);
    g_signal_connect(object, "web-process-terminated", G_CALLBACK(&EngineView::OnTerminated), this);
    g_signal_connect(object, "close", G_CALLBACK(&EngineView::OnClose), this);
    g_signal_connect(object, "script-dialog", G_CALLBACK(&EngineView::OnScriptDialog), this);
    g_signal_connect(object, "permission-request", G_CALLBACK(&EngineView::OnPermissionRequest),
                     this);
    g_signal_connect(object, "show-notification", G_CALLBACK(&EngineView::OnShowNotification),
                     this);
    g_signal_connect(object, "authenticate", G_CALLBACK(&EngineView::OnAuthenticate), nullptr);
    g_signal_connect(webkit_web_view_get_back_forward_list(View()), "changed",
                     G_CALLBACK(&EngineView::OnHistoryChanged), this);
    WebKitFindController* const finder = webkit_web_view_get_find_controller(View());
    g_signal_connect(finder, "found-text", G_CALLBACK(&EngineView::OnFound), this);
    g_signal_connect(finder, "failed-to-find-text", G_CALLBACK(&EngineView::OnNotFound), this);
    BindEditKeys(View());
    BindDialogFocus(Widget());
    g_object_set_data(object, kSelfKey, this);
}

EngineView::~EngineView() {
    g_object_set_data(G_OBJECT(widget.get()), kSelfKey, nullptr);
    g_cancellable_cancel(cancellable.get());
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_find_controller(View()), this);
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_back_forward_list(View()), this);
    g_signal_handlers_disconnect_by_data(widget.get(), this);
}

EngineView* EngineView::Of(WebKitWebView* view) {
    return view != nullptr ? static_cast<EngineView*>(g_object_get_data(G_OBJECT(view), kSelfKey))
                           : nullptr;
}

EngineView* EngineView::ToJoin(const std::string& url) {
    return Of(ProcessShare::ViewToJoin(url));
}

void EngineView::Attach(BrowserEvents& sink, wxEvtHandler& loop) {
    events = &sink;
    if (queued.empty()) {
        return;
    }
    flushPending = true;
    loop.CallAfter([this, weak = std::weak_ptr<bool>(alive)] {
        if (weak.lock()) {
            Flush();
        }
    });
}

void EngineView::Flush() {
    // Events raised while these are delivered queue up behind them.
    while (!queued.empty()) {
        const Event event = std::move(queued.front());
        queued.pop_front();
        event(*events);
    }
    flushPending = false;
}

void EngineView::Deliver(Event event) {
    if (events != nullptr && !flushPending) {
        event(*events);
        return;
    }
    queued.push_back(std::move(event));
}

bool EngineView::BeforeNavigate(const std::string& url) {
    if (events != nullptr && !flushPending) {
        bool cancel = false;
        events->OnBeforeNavigate2(url, cancel);
        return cancel;
    }
    // Nobody could have said no: it goes ahead and the page hears of it later.
    queued.push_back([url](BrowserEvents& sink) {
        bool ignored = false;
        sink.OnBeforeNavigate2(url, ignored);
    });
    return false;
}

std::string EngineView::Uri() const {
    const char* const uri = webkit_web_view_get_uri(View());
    return uri != nullptr ? uri : "";
}

void EngineView::Load(const std::string& url) {
    share.Loading(url);
    restrictedLoadAsked = IsOnRestrictedPort(url);
    webkit_web_view_load_uri(View(), url.c_str());
}

void EngineView::QueryCommandState() {
    const bool forward = webkit_web_view_can_go_forward(View());
    const bool back = webkit_web_view_can_go_back(View());
    if (canGoForward != forward) {
        canGoForward = forward;
        Deliver([forward](BrowserEvents& sink) {
            sink.OnCommandStateChange(kCommandForward, forward);
        });
    }
    if (canGoBack != back) {
        canGoBack = back;
        Deliver([back](BrowserEvents& sink) { sink.OnCommandStateChange(kCommandBack, back); });
    }
}

void EngineView::SetStatus(const std::string& text) {
    if (text == status) {
        return;
    }
    status = text;
    Deliver([text](BrowserEvents& sink) { sink.OnStatusTextChange(text); });
}

void EngineView::ShowOwnPage(const std::string& html, const std::string& uri) {
    ownPageUri = uri;
    webkit_web_view_load_alternate_html(View(), html.c_str(), uri.c_str(), kOwnPagesBase);
}

gboolean EngineView::OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                    WebKitPolicyDecisionType type, EngineView* self) {
    if (self->OpenInBackground(decision, type)) {
        return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        // The request goes on to "create", where the page decides.
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        return DecideResponseAsDownload(WEBKIT_RESPONSE_POLICY_DECISION(decision));
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        return FALSE;
    }
    WebKitNavigationAction* const action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const std::string url =
        webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (url.starts_with(kSearchRelayUrl)) {
        webkit_policy_decision_ignore(decision);
        self->Load(SearchUrlForRelay(url, BrowserSettings::Load().searchPage));
        return TRUE;
    }
    if (ResendsFormData(action)) {
        self->AskToResend(decision, url);
        return TRUE;
    }
    self->endedEmpty = false;
    const bool restricted =
        std::exchange(self->restrictedLoadAsked, false) && IsOnRestrictedPort(url);
    if (self->BeforeNavigate(url)) {
        webkit_policy_decision_ignore(decision);
    } else if (restricted) {
        // The engine would show an empty document at about:blank and tell nobody why. A
        // frame on such a port just stays empty, as the engine leaves it.
        webkit_policy_decision_ignore(decision);
        self->ShowRestrictedPort(url);
    } else {
        webkit_policy_decision_use(decision);
        self->FollowToSamePlace(url);
    }
    return TRUE;
}

void EngineView::ShowRestrictedPort(const std::string& url) {
    g_autoptr(GError) refused = g_error_new_literal(
        WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT, "");
    ShowOwnPage(LoadFailedPage(url, DescribeLoadFailure(refused)), url);
}

bool EngineView::OpenInBackground(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        return false;
    }
    WebKitNavigationAction* const action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    if (!OpensInBackground(action)) {
        return false;
    }
    webkit_policy_decision_ignore(decision);
    Deliver([url = std::string(webkit_uri_request_get_uri(webkit_navigation_action_get_request(
                 action)))](BrowserEvents& sink) { sink.OnOpenInBackground(url); });
    return true;
}

void EngineView::AskToResend(WebKitPolicyDecision* decision, const std::string& url) {
    auto held = std::make_shared<HeldDecision>(decision);
    // Nobody could be asked: nothing is sent.
    if (events == nullptr || flushPending) {
        held->Ignore();
        NotResent(url);
        return;
    }
    events->OnConfirmResubmit(url,
                              [this, weak = std::weak_ptr<bool>(alive), held, url](bool resend) {
                                  if (!weak.lock() || !held->Pending()) {
                                      return;
                                  }
                                  if (resend && !BeforeNavigate(url)) {
                                      endedEmpty = false;
                                      held->Use();
                                      return;
                                  }
                                  held->Ignore();
                                  NotResent(url);
                              });
}

void EngineView::NotResent(const std::string& url) {
    // A page that shows a document of its history (a reload, a step not taken) keeps it; a
    // reopened, restored or discarded page shows nothing of it.
    if (!entryShown) {
        ShowOwnPage(NotResentPage(url), url);
    }
}

ContextMenu::Actions EngineView::MenuActions() {
    return {
        .openInBackground =
            [this](const std::string& url) {
                Deliver([url](BrowserEvents& sink) { sink.OnOpenInBackground(url); });
            },
        .showSource = [this] { Deliver([](BrowserEvents& sink) { sink.OnShowSource(); }); },
    };
}

void EngineView::OnLoadChanged(WebKitWebView*, WebKitLoadEvent loadEvent, EngineView* self) {
    self->QueryCommandState();
    switch (loadEvent) {
        case WEBKIT_LOAD_STARTED:
            self->committed = false;
            self->becameDownload = false;
            self->endedEmpty = false;
            break;
        case WEBKIT_LOAD_REDIRECTED:
            break;
        case WEBKIT_LOAD_COMMITTED:
            self->documentUri = self->Uri();
            // Our own page shows at the address it stands in for.
            self->showsOwnPage = std::exchange(self->ownPageUri, std::nullopt) == self->Uri();
            self->share.Committed(self->Uri());
            self->committed = true;
            self->titled = false;
            ++self->documents;
            self->hasDocument = true;
            self->entryShown = true;
            // A link the pointer was over belongs to the document that went; the engine tells
            // of the new one's only once the pointer moves.
            self->SetStatus("");
            // What the document that went asked for is no longer wanted.
            if (self->permissions.RefuseAll()) {
                self->Deliver([](BrowserEvents& sink) { sink.OnPermissionRequestsDropped(); });
            }
            self->Deliver(
                [url = self->Uri()](BrowserEvents& sink) { sink.OnNavigateComplete2(url); });
            break;
        case WEBKIT_LOAD_FINISHED:
            // A load that failed or stopped before it showed anything completes no document,
            // nor does one cut short by a newer load: the view's address is already that one's.
            if (self->committed && !webkit_web_view_is_loading(self->View())) {
                self->documentUri = self->Uri();
                if (!self->titled) {
                    self->NameUntitledDocument();
                }
                self->Deliver(
                    [url = self->Uri()](BrowserEvents& sink) { sink.OnDocumentComplete(url); });
            } else if (!self->committed) {
                self->EndedWithoutDocument();
            }
            if (self->onLoaded) {
                std::exchange(self->onLoaded, nullptr)();
            }
            break;
    }
}

gboolean EngineView::OnLoadFailed(WebKitWebView*, WebKitLoadEvent loadEvent, gchar* uri,
                                  GError* error, EngineView* self) {
    if (IsQuietFailure(error)) {
        return FALSE;
    }
    // After commit the document already shows what arrived: keep it.
    if (loadEvent != WEBKIT_LOAD_COMMITTED) {
        self->ShowOwnPage(
            LoadFailedPage(uri, DescribeLoadFailure(error),
                           error != nullptr && error->message != nullptr ? error->message : ""),
            uri);
    }
    return TRUE;
}

gboolean EngineView::OnTlsFailed(WebKitWebView*, gchar* uri, GTlsCertificate*,
                                 GTlsCertificateFlags problems, EngineView* self) {
    self->ShowOwnPage(InsecureConnectionPage(uri, problems), uri);
    return TRUE;
}

void EngineView::OnTitle(WebKitWebView* view, GParamSpec*, EngineView* self) {
    // The engine clears the title whenever a new document starts; that is no title of a page.
    const char* const title = webkit_web_view_get_title(view);
    if (title != nullptr && title[0] != '\0') {
        self->titled = true;
        self->Deliver(
            [text = std::string(title)](BrowserEvents& sink) { sink.OnTitleChange(text); });
    }
}

void EngineView::OnUri(WebKitWebView*, GParamSpec*, EngineView* self) {
    self->FollowWithinDocument(false);
}

void EngineView::OnLoading(WebKitWebView*, GParamSpec*, EngineView* self) {
    // An address asked for that turned out to be a place in the shown document.
    self->FollowWithinDocument(false);
}

void EngineView::OnHistoryChanged(WebKitBackForwardList*, WebKitBackForwardListItem*, gpointer,
                                  EngineView* self) {
    self->QueryCommandState();
    self->FollowWithinDocument(false);
}

void EngineView::FollowToSamePlace(const std::string& url) {
    // A move to the place the document is at already changes neither its address nor its
    // history, and the engine tells nothing more of it.
    if (url == Uri() && url.find('#') != std::string::npos) {
        FollowWithinDocument(true);
    }
}

void EngineView::FollowWithinDocument(bool evenInPlace) {
    // A move within the shown document (to a fragment, to a state its script pushed, back or
    // forward between such entries) loads nothing: the engine only changes its address, and
    // its history's entry. While a load is under way or asked for, the address is that load's.
    if (!hasDocument || webkit_web_view_is_loading(View())) {
        return;
    }
    const std::string uri = Uri();
    if (uri.empty() || (uri == documentUri && !evenInPlace)) {
        return;
    }
    WebKitBackForwardListItem* const current =
        webkit_back_forward_list_get_current_item(webkit_web_view_get_back_forward_list(View()));
    const char* const entry =
        current != nullptr ? webkit_back_forward_list_item_get_uri(current) : nullptr;
    if (entry == nullptr || uri != entry) {
        return;
    }
    documentUri = uri;
    endedEmpty = false;
    QueryCommandState();
    Deliver([uri](BrowserEvents& sink) {
        sink.OnNavigateComplete2(uri);
        sink.OnDocumentComplete(uri);
    });
    // The page named itself after the address it set out for; it is still the same document.
    const char* const title = webkit_web_view_get_title(View());
    Deliver([text = title != nullptr && title[0] != '\0' ? std::string(title) : uri](
                BrowserEvents& sink) { sink.OnTitleChange(text); });
}

void EngineView::OnMouseTarget(WebKitWebView*, WebKitHitTestResult* hit, guint, EngineView* self) {
    const char* const link = webkit_hit_test_result_context_is_link(hit)
                                 ? webkit_hit_test_result_get_link_uri(hit)
                                 : nullptr;
    self->SetStatus(link != nullptr ? link : "");
}

gboolean EngineView::OnLeave(GtkWidget*, GdkEventCrossing* crossing, EngineView* self) {
    // The engine says nothing when the pointer leaves the view.
    if (crossing->detail != GDK_NOTIFY_INFERIOR) {
        self->SetStatus("");
    }
    return FALSE;
}

gboolean EngineView::OnUserInput(GtkWidget*, GdkEvent* event, EngineView* self) {
    // Each press counts once; the extra event GTK adds for a double click does not.
    if (event->type == GDK_BUTTON_PRESS || event->type == GDK_KEY_PRESS) {
        self->popups.UserGesture();
    }
    return FALSE;
}

GtkWidget* EngineView::OnCreate(WebKitWebView*, WebKitNavigationAction* action, EngineView* self) {
    if (self->events == nullptr || self->flushPending) {
        return nullptr;
    }
    if (!self->popups.Allow(webkit_navigation_action_is_user_gesture(action))) {
        platform::DiagLog::Write("popup-refused");
        self->Deliver([](BrowserEvents& sink) { sink.OnPopupRefused(); });
        return nullptr;
    }
    BrowserControl* target = nullptr;
    bool cancel = false;
    self->events->OnNewWindow2(target, cancel);
    if (cancel || target == nullptr) {
        return nullptr;
    }
    auto* const control = dynamic_cast<WebKitControl*>(target->GetApplication());
    return control != nullptr ? control->TakeNewWindow(*self) : nullptr;
}

void EngineView::OnTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                              EngineView* self) {
    self->share.Terminated();
    if (self->onStandbyEnded) {
        std::exchange(self->onStandbyEnded, nullptr)();
        return;
    }
    if (self->discard.EndedOnRequest(reason)) {
        return;
    }
    const std::string uri = self->Uri();
    platform::DiagLog::Write("web-process-terminated",
                             {{"reason", TerminationName(reason)}, {"url", uri}});
    // A view that never showed a document has nothing to show again.
    if (reason != WEBKIT_WEB_PROCESS_TERMINATED_BY_API && !uri.empty()) {
        self->ShowOwnPage(CrashedPage(uri), uri);
    }
}

void EngineView::OnFound(WebKitFindController*, guint, EngineView* self) {
    self->FindAnswered(true);
}

void EngineView::OnNotFound(WebKitFindController*, EngineView* self) {
    self->FindAnswered(false);
}

void EngineView::FindAnswered(bool found) {
    if (findAnswers.empty()) {
        return;
    }
    const auto done = std::move(findAnswers.front());
    findAnswers.pop_front();
    if (done) {
        done(found);
    }
}

void EngineView::FindText(const std::string& text, FindOptions options,
                          std::function<void(bool)> done) {
    WebKitFindController* const finder = webkit_web_view_get_find_controller(View());
    unsigned flags = WEBKIT_FIND_OPTIONS_WRAP_AROUND;
    if (!options.matchCase) {
        flags |= WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE;
    }
    if (!options.forward) {
        flags |= WEBKIT_FIND_OPTIONS_BACKWARDS;
    }
    findAnswers.push_back(std::move(done));
    // The same search again moves on to the next match.
    if (text == lastFindText && flags == lastFindFlags) {
        webkit_find_controller_search_next(finder);
        return;
    }
    lastFindText = text;
    lastFindFlags = flags;
    webkit_find_controller_search(finder, text.c_str(), flags, G_MAXUINT);
}

void EngineView::FindFinish() {
    webkit_find_controller_search_finish(webkit_web_view_get_find_controller(View()));
    lastFindText.clear();
}

bool EngineView::HasDocument() const {
    return hasDocument && webkit_web_view_get_main_resource(View()) != nullptr;
}

void EngineView::GetDocumentSource(std::function<void(std::optional<std::string>)> done) {
    if (!HasDocument()) {
        done(std::nullopt);
        return;
    }
    WebKitWebResource* const resource = webkit_web_view_get_main_resource(View());
    webkit_web_resource_get_data(resource, cancellable.get(), &SourceArrived,
                                 Pass<SourceDone>(std::move(done), ContentTypeOf(resource)));
}

void EngineView::SaveDocument(const std::string& path, std::function<void(bool)> done) {
    if (!HasDocument()) {
        done(false);
        return;
    }
    WebKitWebResource* const resource = webkit_web_view_get_main_resource(View());
    webkit_web_resource_get_data(resource, cancellable.get(), &DocumentBytesArrived,
                                 Pass<SaveDone>(std::move(done), path));
}

void EngineView::SaveArchive(const std::string& path, std::function<void(bool)> done) {
    g_autoptr(GFile) file = g_file_new_for_path(path.c_str());
    webkit_web_view_save_to_file(View(), file, WEBKIT_SAVE_MODE_MHTML, cancellable.get(),
                                 &ArchiveSaved, Pass<SaveDone>(std::move(done)));
}

void EngineView::NameUntitledDocument() {
    // The engine may hear of a document's title only after its load has finished, but the
    // document itself knows it. One without a title is named by its address, so the page never
    // keeps the title of the one before. The question goes to a world of its own, where the
    // page's scripts cannot change what it means.
    const unsigned document = documents;
    webkit_web_view_evaluate_javascript(
        View(), "document.title", -1, kOwnScriptWorld, nullptr, cancellable.get(),
        DocumentTitleRead,
        Pass<TitleDone>([this, document](const std::optional<std::string>& title) {
            if (document != documents || titled || (title && !title->empty())) {
                return;
            }
            titled = true;
            Deliver([url = Uri()](BrowserEvents& sink) { sink.OnTitleChange(url); });
        }));
}

void EngineView::DownloadStarted() {
    // The page hears of it only once the download exists: a page that came only for the file
    // may then close without taking the download with it.
    if (webkit_web_view_is_loading(View())) {
        becameDownload = true;  // told when the load ends
        return;
    }
    if (!endedEmpty) {
        // A link the engine downloads outright starts no load that could end.
        EndedWithoutDocument();
    }
    Deliver([](BrowserEvents& sink) { sink.OnLoadBecameDownload(); });
}

std::string EngineView::ShownUri() const {
    return endedEmpty && hasDocument ? documentUri : Uri();
}

void EngineView::EndedWithoutDocument() {
    endedEmpty = true;
    if (hasDocument) {
        // The page named itself after the address it set out for.
        StayedOnDocument();
    }
    if (std::exchange(becameDownload, false)) {
        Deliver([](BrowserEvents& sink) { sink.OnLoadBecameDownload(); });
    }
}

void EngineView::RunScript(const std::string& script) {
    // The program's own scripts act for the user, as the engine runs them.
    popups.UserGesture();
    webkit_web_view_evaluate_javascript(View(), script.c_str(), -1, nullptr, nullptr,
                                        cancellable.get(), nullptr, nullptr);
}

void EngineView::WhenLoaded(std::function<void()> done) {
    onLoaded = std::move(done);
}

void EngineView::Replaces(EngineView& before) {
    if (before.onLoaded) {
        onLoaded = std::exchange(before.onLoaded, nullptr);
    }
}

void EngineView::StandBy(std::function<void()> ready, std::function<void()> ended) {
    onStandbyEnded = std::move(ended);
    // A script starts the web process on the view's first, empty document, which leaves no
    // entry in its history and reports no load; the answer says the process is up.
    webkit_web_view_evaluate_javascript(
        View(), "true", -1, kOwnScriptWorld, nullptr, cancellable.get(), &ScriptAnswered,
        Pass<ReadyDone>([this, ready = std::move(ready)](bool answered) {
            if (answered && onStandbyEnded) {
                ready();
            }
        }));
}

void EngineView::LeaveStandby(const std::string& url) {
    onStandbyEnded = nullptr;
    share.Reserve(url);
}

void EngineView::RequestClose() {
    if (leaveQuestion) {
        // The document is asking the user already, for a close or a navigation, and does
        // nothing else until it is answered: the close waits for that answer, and the user is
        // shown the question again.
        closeAsked = true;
        Deliver([](BrowserEvents& sink) { sink.OnCloseQuestion(); });
        return;
    }
    closeAsked = true;
    const unsigned request = ++closeRequests;
    struct Wait {
        std::weak_ptr<bool> alive;
        EngineView* view;
        unsigned request;
    };
    g_timeout_add_seconds_full(
        G_PRIORITY_DEFAULT, kCloseWaitSeconds,
        [](gpointer data) -> gboolean {
            const auto* const wait = static_cast<const Wait*>(data);
            if (wait->alive.lock() && wait->view->closeAsked && !wait->view->leaveQuestion &&
                wait->view->closeRequests == wait->request) {
                wait->view->AnswerClose(true);
            }
            return G_SOURCE_REMOVE;
        },
        std::make_unique<Wait>(Wait{alive, this, request}).release(),
        [](gpointer data) { std::unique_ptr<Wait>(static_cast<Wait*>(data)); });
    // Emits "close" at once when the page has no web process to ask.
    webkit_web_view_try_close(View());
}

void EngineView::OnClose(WebKitWebView*, EngineView* self) {
    // A page's own window.close() is no close the user asked for.
    if (self->closeAsked) {
        self->AnswerClose(true);
    }
}

gboolean EngineView::OnAuthenticate(WebKitWebView*, WebKitAuthenticationRequest* request,
                                    gpointer) {
    platform::DiagLog::Write("login-dialog",
                             {{"host", webkit_authentication_request_get_host(request)}},
                             {{"port", webkit_authentication_request_get_port(request)}});
    // The engine shows its own login box.
    return FALSE;
}

gboolean EngineView::OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, EngineView* self) {
    platform::DiagLog::Write(
        "script-dialog",
        {{"kind", ScriptDialogKind(webkit_script_dialog_get_dialog_type(dialog))}});
    if (!self->leaveQuestion && webkit_script_dialog_get_dialog_type(dialog) ==
                                    WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
        self->leaveQuestion = true;
        if (self->closeAsked) {
            self->Deliver([](BrowserEvents& sink) { sink.OnCloseQuestion(); });
        } else {
            platform::DiagLog::Write("leave-question", {{"url", self->ShownUri()}});
        }
        self->WatchLeaveQuestion();
    }
    // The engine shows its own question.
    return FALSE;
}

gboolean EngineView::OnPermissionRequest(WebKitWebView*, WebKitPermissionRequest* request,
                                         EngineView* self) {
    self->AskPermission(request);
    return TRUE;
}

void EngineView::AskPermission(WebKitPermissionRequest* request) {
    const auto described = DescribeRequest(request, ShownUri());
    if (!described) {
        webkit_permission_request_deny(request);
        return;
    }
    const unsigned id = permissions.Hold(request);
    if (described->kind != PermissionKind::Notifications) {
        AskPage(*described, id);
        return;
    }
    AskForNotificationService(cancellable.get(), [this, id, asked = *described](bool running) {
        if (running) {
            AskPage(asked, id);
            return;
        }
        platform::DiagLog::Write(
            "permission-answer",
            {{"kind", std::string(KindKey(asked.kind))}, {"answer", "deny"}, {"by", "no-service"}});
        permissions.Answer(id, false);
    });
}

void EngineView::AskPage(const PermissionRequest& request, unsigned id) {
    Deliver([this, weak = std::weak_ptr<bool>(alive), request, id](BrowserEvents& sink) {
        sink.OnPermissionRequest(request, [this, weak, id](bool allow) {
            if (weak.lock()) {
                permissions.Answer(id, allow);
            }
        });
    });
}

gboolean EngineView::OnShowNotification(WebKitWebView* view, WebKitNotification* notification,
                                        EngineView* self) {
    const char* const title = webkit_notification_get_title(notification);
    platform::DiagLog::Write("notification-shown", {{"title", title != nullptr ? title : ""}});
    g_signal_connect_object(notification, "clicked", G_CALLBACK(&EngineView::OnNotificationClicked),
                            view, G_CONNECT_DEFAULT);
    ShowDesktopNotification(notification, SiteLabel(self->ShownUri()));
    return TRUE;
}

void EngineView::OnNotificationClicked(WebKitNotification*, WebKitWebView* view) {
    if (EngineView* const self = Of(view)) {
        self->Deliver([](BrowserEvents& sink) { sink.OnNotificationClicked(); });
    }
}

void EngineView::WatchLeaveQuestion() {
    // The document's process waits for the user's answer and does nothing else until then; it
    // answers this only after it has answered the close, so a close still waiting now was not
    // agreed to: the user chose to stay, or answered a navigation's question, which let no
    // close through.
    webkit_web_view_evaluate_javascript(View(), "0", -1, kOwnScriptWorld, nullptr,
                                        cancellable.get(), &ScriptAnswered,
                                        Pass<ReadyDone>([this, question = ++leaveQuestions](bool) {
                                            // Not when a close was agreed to meanwhile, nor for
                                            // a later question.
                                            if (!leaveQuestion || question != leaveQuestions) {
                                                return;
                                            }
                                            leaveQuestion = false;
                                            if (closeAsked) {
                                                AnswerClose(false);
                                            } else if (!webkit_web_view_is_loading(View())) {
                                                StayedOnDocument();
                                            }
                                        }));
}

void EngineView::StayedOnDocument() {
    // The user stayed: the navigation the page named itself after was never made, and the
    // document it still shows is named as the rule for any document names it.
    const char* const title = webkit_web_view_get_title(View());
    Deliver([text = title != nullptr && title[0] != '\0' ? std::string(title) : documentUri](
                BrowserEvents& sink) { sink.OnTitleChange(text); });
}

void EngineView::AnswerClose(bool mayClose) {
    closeAsked = false;
    leaveQuestion = false;
    Deliver([mayClose](BrowserEvents& sink) { sink.OnCloseAnswered(mayClose); });
}

}  // namespace browser
