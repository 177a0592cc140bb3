/*
 * Puts one engine view inside a wx host window and turns the browser commands into calls on that
 * view. Every view is installed through Embed, whether it comes from the constructor or from
 * TakeNewWindow. Either the control or its host may go first: once the host is destroyed, view,
 * native and host are null, which is why the methods test view before using it. Loading and
 * history commands also consult or clear prepared, the record of a load started before the control
 * existed.
 */
#include "browser/webkit/WebKitControl.h"

#include <webkit2/webkit2.h>
#include <wx/nativewin.h>

#include "browser/BrowserSettings.h"
#include "browser/TextSize.h"
#include "browser/TypedText.h"
#include "browser/webkit/DialogFocus.h"
#include "browser/webkit/EngineView.h"
#include "browser/webkit/HistoryState.h"
#include "browser/webkit/WebKitEngine.h"
#include "platform/ProfileStore.h"
#include "platform/SaveFolder.h"

namespace browser {
namespace {

// Drops the reference Print handed over when it let the operation outlive its own scope.
void PrintFinished(WebKitPrintOperation* operation, gpointer) {
    g_object_unref(operation);
}

}  // namespace

WebKitControl::WebKitControl(std::shared_ptr<WebKitEngine> engine, wxWindow* parent,
                             BrowserEvents& events, std::unique_ptr<EngineView> adopted,
                             std::optional<std::string> preparedText)
    : engine(std::move(engine)),
      events(events),
      host(new wxWindow(parent, wxID_ANY, wxPoint(0, 0), parent->GetClientSize(), wxBORDER_NONE)),
      prepared(std::move(preparedText)) {
    host->Bind(wxEVT_SIZE, &WebKitControl::OnHostSize, this);
    // Focus given to the page's window belongs to the page itself.
    host->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent&) {
        if (view) {
            gtk_widget_grab_focus(view->Widget());
        }
    });
    // Should the page's window go first, the engine view must stop talking to the page.
    host->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
        // Destroy events also travel up from child windows. When Embed destroys the old native,
        // its event arrives here too and must not take the new view down with it.
        if (event.GetEventObject() == host) {
            view.reset();
            native = nullptr;
            host = nullptr;
        }
        event.Skip();
    });
    // The parameter named engine was moved from in the initializer list, so the member has to be
    // named through this.
    Embed(adopted ? std::move(adopted) : std::make_unique<EngineView>(this->engine->NewView()));
}

// The view goes first, so it cannot report to the page while the window comes down. Destroying
// host runs the handler bound in the constructor, which still needs this object's members; a host
// that went earlier is null and is not destroyed twice.
WebKitControl::~WebKitControl() {
    view.reset();
    if (host) {
        host->Destroy();
    }
}

wxWindow* WebKitControl::GetWindow() {
    return host;
}

// Makes next the control's view and destroys the one before it. The zoom level and whatever
// Replaces takes over must be read while the old view still exists, so both come before the
// assignment. A first view has nothing to inherit and starts at zoom 1.0.
void WebKitControl::Embed(std::unique_ptr<EngineView> next) {
    double zoom = 1.0;
    if (view) {
        zoom = webkit_web_view_get_zoom_level(view->View());
        next->Replaces(*view);
    }
    // Silence the old view before its widget goes, so it tells the page nothing more.
    view = std::move(next);
    if (native != nullptr) {
        native->Destroy();
    }
    webkit_web_view_set_zoom_level(view->View(), zoom);
    // wx hooks the input signals of the widget it wraps and would take pointer and key
    // events from the view; in a box of its own the view sees its events first.
    GtkWidget* const box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(box), view->Widget(), TRUE, TRUE, 0);
    gtk_widget_show_all(box);
    native = new wxNativeWindow(host, wxID_ANY, box);
    native->SetSize(host->GetClientSize());
    // Attached last, when the widget is already zoomed, placed in the host and sized.
    view->Attach(events, *host);
}

void WebKitControl::OnHostSize(wxSizeEvent& event) {
    if (native != nullptr) {
        native->SetSize(host->GetClientSize());
    }
    event.Skip();
}

GtkWidget* WebKitControl::TakeNewWindow(EngineView& opener) {
    // A view cannot answer its own request: Embed would destroy the opener while it is still
    // asking.
    if (!view || &opener == view.get() || !host) {
        return nullptr;
    }
    auto next =
        std::make_unique<EngineView>(WebKitEngine::NewRelatedView(opener.View()), &opener, true);
    // Fetched before the move, which leaves next empty. The pointer returned is borrowed; the view
    // stays owned by this control.
    GtkWidget* const widget = next->Widget();
    prepared.Forget();
    Embed(std::move(next));
    return widget;
}

// Text that UrlToLoad turns into an empty address is ignored, and the current page stays.
void WebKitControl::LoadTypedText(const std::string& text) {
    if (!view) {
        return;
    }
    const auto url = UrlToLoad(text);
    if (!url.empty()) {
        view->Load(url);
    }
}

void WebKitControl::GoHome() {
    // When the load already under way was started for this same request, it is adopted and nothing
    // is loaded again. Otherwise the start page is read from the settings at this moment.
    if (!prepared.AdoptsHome()) {
        LoadTypedText(BrowserSettings::Load().startPage);
    }
}

void WebKitControl::Navigate2(const std::string& url) {
    if (!prepared.AdoptsNavigation(url)) {
        LoadTypedText(url);
    }
}

void WebKitControl::GoBack() {
    // Forgotten even when there is nothing to go back to: after any such command, a later GoHome
    // or Navigate2 must load for real instead of adopting the early load.
    prepared.Forget();
    if (view && webkit_web_view_can_go_back(view->View())) {
        webkit_web_view_go_back(view->View());
    }
}

void WebKitControl::GoForward() {
    prepared.Forget();
    if (view && webkit_web_view_can_go_forward(view->View())) {
        webkit_web_view_go_forward(view->View());
    }
}

void WebKitControl::Stop() {
    prepared.Forget();
    if (view) {
        webkit_web_view_stop_loading(view->View());
    }
}

void WebKitControl::Refresh() {
    prepared.Forget();
    if (view) {
        webkit_web_view_reload(view->View());
    }
}

void WebKitControl::GoSearch() {
    prepared.Forget();
    if (view) {
        view->Load(BrowserSettings::Load().SearchHomeUrl());
    }
}

std::string WebKitControl::GetLocationURL() const {
    // A discarded view answers with the address kept at the discard, not with what the view shows
    // now.
    if (view && view->Discard().IsDiscarded()) {
        return view->Discard().KeptUri();
    }
    return view ? view->ShownUri() : std::string();
}

std::optional<int> WebKitControl::GetTextSizeLevel() const {
    if (!view) {
        return std::nullopt;
    }
    // The level is worked out from the view's zoom rather than stored, so it survives a change of
    // view because Embed carries the zoom over.
    return LevelForZoomFactor(webkit_web_view_get_zoom_level(view->View()));
}

bool WebKitControl::SetTextSizeLevel(int level) {
    // Levels run from 0 to kTextSizeLevels - 1; anything else is refused and leaves the zoom as it
    // was.
    if (!view || level < 0 || level >= kTextSizeLevels) {
        return false;
    }
    webkit_web_view_set_zoom_level(view->View(), ZoomFactorForLevel(level));
    return true;
}

void WebKitControl::Cut() {
    if (view) {
        webkit_web_view_execute_editing_command(view->View(), WEBKIT_EDITING_COMMAND_CUT);
    }
}

void WebKitControl::Copy() {
    if (view) {
        webkit_web_view_execute_editing_command(view->View(), WEBKIT_EDITING_COMMAND_COPY);
    }
}

void WebKitControl::Paste() {
    if (view) {
        webkit_web_view_execute_editing_command(view->View(), WEBKIT_EDITING_COMMAND_PASTE);
    }
}

void WebKitControl::SelectAll() {
    if (view) {
        webkit_web_view_execute_editing_command(view->View(), WEBKIT_EDITING_COMMAND_SELECT_ALL);
    }
}

bool WebKitControl::IsTypingInOwnDialog() const {
    if (!view) {
        return false;
    }
    // The page itself is typed into through the view; a text entry of the engine's own inside
    // it is one of its dialogs.
    GtkWidget* const widget = view->Widget();
    GtkWidget* const toplevel = gtk_widget_get_toplevel(widget);
    // For a widget that is not inside a window, GTK returns the topmost parent it has, which need
    // not be a window and so has no focus to ask for.
    if (!GTK_IS_WINDOW(toplevel)) {
        return false;
    }
    GtkWidget* const focus = gtk_window_get_focus(GTK_WINDOW(toplevel));
    // A widget is not its own ancestor, so focus on the view itself does not count, only focus on
    // an entry below it.
    return focus != nullptr && GTK_IS_EDITABLE(focus) && gtk_widget_is_ancestor(focus, widget);
}

bool WebKitControl::MoveInOwnDialog(bool forward) {
    return view && MoveInDialog(view->Widget(), forward);
}

void WebKitControl::SaveDocument(const std::string& path, SaveFormat format,
                                 std::function<void(bool saved)> done) {
    // Without a document the answer comes at once, before this call returns, so done must be
    // callable and ready to run by then.
    if (!view || !view->HasDocument()) {
        done(false);
    } else if (format == SaveFormat::SingleFile) {
        view->SaveArchive(path, std::move(done));
    } else {
        view->SaveDocument(path, std::move(done));
    }
}

void WebKitControl::Print() {
    if (!view) {
        return;
    }
    g_autoptr(WebKitPrintOperation) operation = webkit_print_operation_new(view->View());
    // Printed to a file, the page goes where the user saves things, not to the folder the
    // program happened to be started in.
    g_autoptr(GtkPrintSettings) settings = gtk_print_settings_new();
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_DIR,
                           platform::PrintFileFolder(platform::Profile()).c_str());
    webkit_print_operation_set_print_settings(operation, settings);
    GtkWidget* const top = gtk_widget_get_toplevel(view->Widget());
    const auto response = webkit_print_operation_run_dialog(
        operation, GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr);
    // On any other response the operation is released at the end of this scope. Here its reference
    // is given to the signal handler instead, since releasing it now could end the job before it
    // is printed.
    if (response == WEBKIT_PRINT_OPERATION_RESPONSE_PRINT) {
        // Printing goes on after the dialog; the operation lets itself go when it is done.
        g_signal_connect(g_steal_pointer(&operation), "finished", G_CALLBACK(&PrintFinished),
                         nullptr);
    }
}

void WebKitControl::FindText(const std::string& text, FindOptions options,
                             std::function<void(bool found)> done) {
    // An empty text counts as not found without asking the view. Callers may leave done empty.
    if (!view || text.empty()) {
        if (done) {
            done(false);
        }
        return;
    }
    view->FindText(text, options, std::move(done));
}

void WebKitControl::FindFinish() {
    if (view) {
        view->FindFinish();
    }
}

bool WebKitControl::HasDocument() const {
    return view && view->HasDocument();
}

bool WebKitControl::ShowsOwnPage() const {
    return view && view->ShowsOwnPage();
}

std::string WebKitControl::GetDocumentTitle() const {
    // The engine has no title until the page supplies one; that and a missing view both give "".
    const char* const title = view ? webkit_web_view_get_title(view->View()) : nullptr;
    return title != nullptr ? title : "";
}

void WebKitControl::GetDocumentSource(std::function<void(std::optional<std::string>)> done) {
    // No value means there was no view to ask, which callers can tell apart from an empty source.
    if (!view) {
        done(std::nullopt);
        return;
    }
    view->GetDocumentSource(std::move(done));
}

std::string WebKitControl::GetHistoryState() const {
    return view ? SaveHistoryState(view->View()) : std::string();
}

bool WebKitControl::RestoreHistoryState(const std::string& state) {
    prepared.Forget();
    if (!view) {
        return false;
    }
    view->HistoryNotShown();
    // The namespace is needed: the unqualified name would find this member function, which hides
    // the free one.
    return browser::RestoreHistoryState(view->View(), state);
}

bool WebKitControl::CanDiscard() const {
    return view && view->Discard().Allowed();
}

void WebKitControl::HasEditedText(std::function<void(bool edited)> done) {
    if (view) {
        view->Discard().CheckEditedText(std::move(done));
    }
}

std::uint64_t WebKitControl::ProcessGroup() const {
    // 0 stands for no view, so it should not be taken as a group that pages share.
    return view ? view->Discard().Group() : 0;
}

bool WebKitControl::Discard() {
    return view && view->Discard().Discard();
}

bool WebKitControl::IsDiscarded() const {
    return view && view->Discard().IsDiscarded();
}

void WebKitControl::Restore() {
    if (view) {
        // Checked before Restore, which may end the discarded state. A view that was not discarded
        // keeps its history as shown.
        if (view->Discard().IsDiscarded()) {
            view->HistoryNotShown();
        }
        view->Discard().Restore();
    }
}

void WebKitControl::RequestClose() {
    if (view) {
        view->RequestClose();
    }
}

void WebKitControl::RunScript(const std::string& script) {
    if (view) {
        view->RunScript(script);
    }
}

}  // namespace browser
