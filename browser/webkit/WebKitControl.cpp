#include "browser/webkit/WebKitControl.h"

#include <webkit2/webkit2.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/nativewin.h>

#include <filesystem>

#include "browser/BrowserSettings.h"
#include "browser/TextSize.h"
#include "browser/TypedText.h"
#include "browser/webkit/EngineView.h"
#include "browser/webkit/WebKitEngine.h"

namespace browser {
namespace {

// The second choice of the save dialog's file types.
constexpr int kSingleFile = 1;

// A file name from the page's title, else from the last part of its address.
wxString SuggestedFileName(WebKitWebView* view) {
    const char* const title = webkit_web_view_get_title(view);
    wxString name = wxString::FromUTF8(title != nullptr ? title : "");
    if (name.empty()) {
        const char* const uri = webkit_web_view_get_uri(view);
        name = wxFileName(wxString::FromUTF8(uri != nullptr ? uri : ""), wxPATH_UNIX).GetName();
    }
    if (name.empty()) {
        name = wxASCII_STR("index");
    }
    // Characters that file systems or file managers refuse.
    for (const wxUniChar bad : wxASCII_STR("/\\:*?\"<>|")) {
        name.Replace(wxString(bad), wxASCII_STR("_"));
    }
    return name + wxASCII_STR(".html");
}

void ReportSaved(bool saved) {
    if (!saved) {
        wxMessageBox(wxString::FromUTF8("无法保存网页。"), wxString::FromUTF8("另存为"),
                     wxOK | wxICON_ERROR);
    }
}

void PrintFinished(WebKitPrintOperation* operation, gpointer) {
    g_object_unref(operation);
}

}  // namespace

std::string UrlToLoad(const std::string& text) {
    const auto pathExists = [](const std::string& path) {
        std::error_code error;
        return std::filesystem::exists(path, error);
    };
    return UrlForTypedText(text, {BrowserSettings::Load().searchPage, pathExists});
}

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
        if (event.GetEventObject() == host) {
            view.reset();
            native = nullptr;
            host = nullptr;
        }
        event.Skip();
    });
    Embed(adopted ? std::move(adopted) : std::make_unique<EngineView>(this->engine->NewView()));
}

WebKitControl::~WebKitControl() {
    view.reset();
    if (host) {
        host->Destroy();
    }
}

wxWindow* WebKitControl::GetWindow() {
    return host;
}

void WebKitControl::Embed(std::unique_ptr<EngineView> next) {
    double zoom = 1.0;
    if (view) {
        zoom = webkit_web_view_get_zoom_level(view->View());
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
    view->Attach(events, *host);
}

void WebKitControl::OnHostSize(wxSizeEvent& event) {
    if (native != nullptr) {
        native->SetSize(host->GetClientSize());
    }
    event.Skip();
}

GtkWidget* WebKitControl::TakeNewWindow(EngineView& opener) {
    if (!view || &opener == view.get() || !host) {
        return nullptr;
    }
    auto next = std::make_unique<EngineView>(WebKitEngine::NewRelatedView(opener.View()));
    GtkWidget* const widget = next->Widget();
    ForgetPrepared();
    Embed(std::move(next));
    return widget;
}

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
    // The prepared load is this home page, or the page the caller is about to ask for.
    if (prepared && !homeSkipped) {
        homeSkipped = true;
        if (prepared->empty()) {
            ForgetPrepared();
        }
        return;
    }
    ForgetPrepared();
    LoadTypedText(BrowserSettings::Load().startPage);
}

void WebKitControl::Navigate2(const std::string& url) {
    if (prepared && !prepared->empty() && *prepared == url) {
        ForgetPrepared();
        return;
    }
    ForgetPrepared();
    LoadTypedText(url);
}

void WebKitControl::GoBack() {
    ForgetPrepared();
    if (view && webkit_web_view_can_go_back(view->View())) {
        webkit_web_view_go_back(view->View());
    }
}

void WebKitControl::GoForward() {
    ForgetPrepared();
    if (view && webkit_web_view_can_go_forward(view->View())) {
        webkit_web_view_go_forward(view->View());
    }
}

void WebKitControl::Stop() {
    ForgetPrepared();
    if (view) {
        webkit_web_view_stop_loading(view->View());
    }
}

void WebKitControl::Refresh() {
    ForgetPrepared();
    if (view) {
        webkit_web_view_reload(view->View());
    }
}

void WebKitControl::GoSearch() {
    ForgetPrepared();
    if (view) {
        view->Load(BrowserSettings::Load().SearchHomeUrl());
    }
}

std::string WebKitControl::GetLocationURL() const {
    const char* const uri = view ? webkit_web_view_get_uri(view->View()) : nullptr;
    return uri != nullptr ? uri : "";
}

std::optional<int> WebKitControl::GetTextSizeLevel() const {
    if (!view) {
        return std::nullopt;
    }
    return LevelForZoomFactor(webkit_web_view_get_zoom_level(view->View()));
}

bool WebKitControl::SetTextSizeLevel(int level) {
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

void WebKitControl::SaveAs() {
    if (!view || !view->HasDocument()) {
        return;
    }
    wxFileDialog dialog(
        host, wxString::FromUTF8("另存为"), wxEmptyString, SuggestedFileName(view->View()),
        wxString::FromUTF8("网页，仅HTML (*.html)|*.html|网页，单个文件 (*.mhtml)|*.mhtml"),
        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK || !view) {
        return;
    }
    const bool single = dialog.GetFilterIndex() == kSingleFile;
    wxFileName file(dialog.GetPath());
    if (!file.HasExt()) {
        file.SetExt(wxASCII_STR(single ? "mhtml" : "html"));
    }
    const std::string path = file.GetFullPath().utf8_string();
    if (single) {
        view->SaveArchive(path, &ReportSaved);
    } else {
        view->SaveDocument(path, &ReportSaved);
    }
}

void WebKitControl::Print() {
    if (!view) {
        return;
    }
    g_autoptr(WebKitPrintOperation) operation = webkit_print_operation_new(view->View());
    GtkWidget* const top = gtk_widget_get_toplevel(view->Widget());
    const auto response = webkit_print_operation_run_dialog(
        operation, GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr);
    if (response == WEBKIT_PRINT_OPERATION_RESPONSE_PRINT) {
        // Printing goes on after the dialog; the operation lets itself go when it is done.
        g_signal_connect(g_steal_pointer(&operation), "finished", G_CALLBACK(&PrintFinished),
                         nullptr);
    }
}

void WebKitControl::FindText(const std::string& text, FindOptions options,
                             std::function<void(bool found)> done) {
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

void WebKitControl::GetDocumentSource(std::function<void(std::optional<std::string>)> done) {
    if (!view) {
        done(std::nullopt);
        return;
    }
    view->GetDocumentSource(std::move(done));
}

void WebKitControl::RunScript(const std::string& script) {
    if (view) {
        view->RunScript(script);
    }
}

}  // namespace browser
