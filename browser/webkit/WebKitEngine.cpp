#include "browser/webkit/WebKitEngine.h"

#include <webkit2/webkit2.h>

#include <cstdlib>

#include "browser/BrowserSettings.h"
#include "browser/PermissionStore.h"
#include "browser/SandboxProbe.h"
#include "browser/webkit/Discard.h"
#include "browser/webkit/Download.h"
#include "browser/webkit/SoftwareDrawing.h"
#include "browser/webkit/StartPage.h"
#include "platform/DiagLog.h"
#include "platform/XdgDirs.h"

namespace browser {
namespace {

constexpr const char* kScheme = "tabrino";

// Without a session bus there is no accessibility bus either; a sandboxed web process would
// complain on every start that it cannot reach one, so tell it there is none.
void SkipUnreachableAccessibilityBus() {
    if (std::getenv("WEBKIT_A11Y_BUS_ADDRESS") != nullptr ||
        std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) {
        return;
    }
    g_autofree gchar* socket = g_build_filename(g_get_user_runtime_dir(), "bus", nullptr);
    if (!g_file_test(socket, G_FILE_TEST_EXISTS)) {
        g_setenv("WEBKIT_A11Y_BUS_ADDRESS", "", FALSE);
    }
}

void Respond(WebKitURISchemeRequest* request, const std::string& html) {
    g_autoptr(GBytes) bytes = g_bytes_new(html.data(), html.size());
    g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(bytes);
    g_autoptr(WebKitURISchemeResponse) response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(html.size()));
    webkit_uri_scheme_response_set_content_type(response, "text/html; charset=utf-8");
    webkit_uri_scheme_request_finish_with_response(request, response);
}

void ServeScheme(WebKitURISchemeRequest* request, gpointer) {
    const std::string uri = webkit_uri_scheme_request_get_uri(request);
    if (IsStartPageUrl(uri)) {
        Respond(request, StartPageHtml(BrowserSettings::Load().searchPage));
        return;
    }
    g_autoptr(GError) error =
        g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "No such page of the program");
    webkit_uri_scheme_request_finish_error(request, error);
}

void OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
    Download::Start(download);
}

void FreeOrigins(GList* origins) {
    g_list_free_full(origins, reinterpret_cast<GDestroyNotify>(&webkit_security_origin_unref));
}

// A new web process learns the sites the user let show notifications, and those refused, so
// that their pages see the answer before they ask again.
void TellNotificationAnswers(WebKitWebContext* context, gpointer) {
    GList* allowed = nullptr;
    GList* denied = nullptr;
    const PermissionStore answers(PermissionStore::DefaultPath());
    for (const RememberedAnswer& answer : answers.Answers()) {
        if (answer.kind == PermissionKind::Notifications) {
            GList*& list = answer.allow ? allowed : denied;
            list = g_list_prepend(list, webkit_security_origin_new_for_uri(answer.origin.c_str()));
        }
    }
    webkit_web_context_initialize_notification_permissions(context, allowed, denied);
    FreeOrigins(allowed);
    FreeOrigins(denied);
}

}  // namespace

std::shared_ptr<WebKitEngine> WebKitEngine::Get() {
    // One profile for the whole run: its network process and storage stay up until exit.
    static const auto engine = std::make_shared<WebKitEngine>(Key{});
    return engine;
}

WebKitEngine::WebKitEngine(Key) {
    const std::string dataDir = platform::ProfileDir(platform::DataHome()) + "/Tabrino";
    const std::string cacheDir = platform::ProfileDir(platform::CacheHome()) + "/Tabrino";
    platform::MakeDirs(dataDir);
    platform::MakeDirs(cacheDir);
    SkipUnreachableAccessibilityBus();

    g_autoptr(WebKitWebsiteDataManager) data = webkit_website_data_manager_new(
        "base-data-directory", dataDir.c_str(), "base-cache-directory", cacheDir.c_str(), nullptr);
    webkit_website_data_manager_set_tls_errors_policy(data, WEBKIT_TLS_ERRORS_POLICY_FAIL);
    // A page that goes to another site moves to a process of its own, so that pages of one
    // site can share a process without taking other sites into it.
    context.reset(WEBKIT_WEB_CONTEXT(
        g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                     "process-swap-on-cross-site-navigation-enabled", TRUE, nullptr)));

    // Before the first web process starts, or it has no effect. The sandbox only works where
    // bubblewrap can make its namespaces; WebKit would fail every web process otherwise.
    const SandboxDecision sandbox = SandboxAnswer();
    webkit_web_context_set_sandbox_enabled(context.get(), sandbox.works);
    platform::DiagLog::Write("engine-profile",
                             {{"data", dataDir},
                              {"cache", cacheDir},
                              {"sandbox-probe", sandbox.startedAhead ? "ahead" : "inline"}},
                             {{"sandbox", sandbox.works ? 1 : 0}});

    WebKitCookieManager* const cookies = webkit_web_context_get_cookie_manager(context.get());
    const std::string cookieFile = dataDir + "/cookies.sqlite";
    webkit_cookie_manager_set_persistent_storage(cookies, cookieFile.c_str(),
                                                 WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);

    // Every download goes to a destination of our choosing, never to the engine's default.
    g_signal_connect(context.get(), "download-started", G_CALLBACK(&OnDownloadStarted), nullptr);
    g_signal_connect(context.get(), "initialize-notification-permissions",
                     G_CALLBACK(&TellNotificationAnswers), nullptr);
    // What a run that ended during its downloads left goes, once the first page is under way.
    g_idle_add_full(
        G_PRIORITY_LOW,
        [](gpointer) {
            Download::RemoveLeftovers();
            return G_SOURCE_REMOVE;
        },
        nullptr, nullptr);

    webkit_web_context_register_uri_scheme(context.get(), kScheme, &ServeScheme, nullptr, nullptr);
    WebKitSecurityManager* const security = webkit_web_context_get_security_manager(context.get());
    webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
    // Sites cannot open or embed the program's own pages.
    webkit_security_manager_register_uri_scheme_as_display_isolated(security, kScheme);

    settings.reset(webkit_settings_new());
    webkit_settings_set_zoom_text_only(settings.get(), TRUE);
    webkit_settings_set_enable_html5_local_storage(settings.get(), TRUE);
    // Every script's request for a window reaches the view's own rule (one per user gesture),
    // which can tell the user of a refusal; the engine would refuse some without a word.
    webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), TRUE);
    // Without a GPU render node, compositing in GL drawn by the CPU makes the engine take
    // seconds to leave a rich page (the start page, for one); drawing directly does not.
    if (!HasRenderNode()) {
        webkit_settings_set_hardware_acceleration_policy(settings.get(),
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    }
}

WebKitEngine::~WebKitEngine() = default;

GtkWidget* WebKitEngine::NewView() const {
    return GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(), "settings",
                                   settings.get(), nullptr));
}

GtkWidget* WebKitEngine::NewRelatedView(WebKitWebView* opener) {
    GtkWidget* const view = webkit_web_view_new_with_related_view(opener);
    ViewDiscard::Relate(view, opener);
    return view;
}

void WebKitEngine::ClearWebsiteData(bool cookies, bool cache) const {
    unsigned types = 0;
    if (cookies) {
        types |= WEBKIT_WEBSITE_DATA_COOKIES;
    }
    if (cache) {
        types |= WEBKIT_WEBSITE_DATA_MEMORY_CACHE | WEBKIT_WEBSITE_DATA_DISK_CACHE;
    }
    if (types == 0) {
        return;
    }
    WebKitWebsiteDataManager* const data =
        webkit_web_context_get_website_data_manager(context.get());
    // A time span of 0 means everything, however old.
    webkit_website_data_manager_clear(data, static_cast<WebKitWebsiteDataTypes>(types), 0, nullptr,
                                      nullptr, nullptr);
}

}  // namespace browser
