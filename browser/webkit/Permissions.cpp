/*
 * Translates WebKit's permission requests into the program's own kinds, holds them until they are
 * decided, and finds out whether a notification service can be used. HeldPermissions keeps a
 * reference to each request under a number until Answer or RefuseAll decides it.
 * AskForNotificationService starts a chain of asynchronous D-Bus steps: BusFound, OwnerAnswered
 * and, if the service is not running, StartAnswered. One ServiceQuestion passes along the chain as
 * user data, owned by one step at a time, and its done is called at most once.
 */
#include "browser/webkit/Permissions.h"

#include <gio/gio.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace browser {
namespace {

constexpr const char* kNotificationService = "org.freedesktop.Notifications";
// A bus that does not answer in this long has no service for the page: it is refused rather
// than left waiting.
constexpr int kBusWaitMs = 5000;

// Display capture is decided first, whatever else the request reports. Audio and video together
// are tested before either alone, or a request for both would be described as the camera only. A
// request that reports none of them has no kind.
std::optional<PermissionKind> MediaKind(WebKitUserMediaPermissionRequest* media) {
    if (webkit_user_media_permission_is_for_display_device(media)) {
        return PermissionKind::Screen;
    }
    const bool audio = webkit_user_media_permission_is_for_audio_device(media);
    const bool video = webkit_user_media_permission_is_for_video_device(media);
    if (audio && video) {
        return PermissionKind::CameraAndMicrophone;
    }
    if (video) {
        return PermissionKind::Camera;
    }
    if (audio) {
        return PermissionKind::Microphone;
    }
    return std::nullopt;
}

// The state of one enquiry between callbacks. It holds its own reference to the cancellable, so
// each step can still check it after the caller has let go of its own. The bus stays empty until
// BusFound sets it.
struct ServiceQuestion {
    platform::GObjectPtr<GCancellable> cancellable;
    std::function<void(bool)> done;
    platform::GObjectPtr<GDBusConnection> bus{};
};

// Takes over the question and passes it on as user data; the answered callback must put it back
// into a unique_ptr, or it leaks. A floating arguments variant is consumed by the call.
void CallBus(std::unique_ptr<ServiceQuestion> question, const char* method, GVariant* arguments,
             const GVariantType* replyType, GAsyncReadyCallback answered) {
    // Both pointers are read before the call because release() empties question, and the order in
    // which arguments are evaluated is not fixed.
    GDBusConnection* const bus = question->bus.get();
    GCancellable* const cancellable = question->cancellable.get();
    g_dbus_connection_call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus", method, arguments, replyType,
                           G_DBUS_CALL_FLAGS_NONE, kBusWaitMs, cancellable, answered,
                           question.release());
}

// Finishes a call of the question's; null when it failed or was cancelled.
GVariant* FinishCall(GObject* source, GAsyncResult* result) {
    return g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
}

// The number in the reply is not read: any reply counts as a service that is available, and an
// error or a timeout as none.
void StartAnswered(GObject* source, GAsyncResult* result, gpointer data) {
    const std::unique_ptr<ServiceQuestion> question(static_cast<ServiceQuestion*>(data));
    g_autoptr(GVariant) reply = FinishCall(source, result);
    if (!g_cancellable_is_cancelled(question->cancellable.get())) {
        question->done(reply != nullptr);
    }
}

void OwnerAnswered(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<ServiceQuestion> question(static_cast<ServiceQuestion*>(data));
    g_autoptr(GVariant) reply = FinishCall(source, result);
    // Checked after the call is finished and before done is touched. On cancellation the question
    // is destroyed here without an answer.
    if (g_cancellable_is_cancelled(question->cancellable.get())) {
        return;
    }
    // The "(b)" format writes a gboolean, which is wider than a C++ bool.
    gboolean running = FALSE;
    if (reply != nullptr) {
        g_variant_get(reply, "(b)", &running);
    }
    // A reply of true answers true. No reply answers false, as running is still FALSE. Only a
    // reply of false goes on to start the service.
    if (running || reply == nullptr) {
        question->done(running);
        return;
    }
    // Not running: started, should the bus know how.
    CallBus(std::move(question), "StartServiceByName",
            g_variant_new("(su)", kNotificationService, 0u), G_VARIANT_TYPE("(u)"), &StartAnswered);
}

void BusFound(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<ServiceQuestion> question(static_cast<ServiceQuestion*>(data));
    // The reference that g_bus_get_finish returns passes to the question, which keeps the
    // connection for the later calls. It is null when there is no session bus.
    question->bus.reset(g_bus_get_finish(result, nullptr));
    if (g_cancellable_is_cancelled(question->cancellable.get())) {
        return;
    }
    if (!question->bus) {
        question->done(false);
        return;
    }
    CallBus(std::move(question), "NameHasOwner", g_variant_new("(s)", kNotificationService),
            G_VARIANT_TYPE("(b)"), &OwnerAnswered);
}

}  // namespace

std::optional<PermissionRequest> DescribeRequest(WebKitPermissionRequest* request,
                                                 const std::string& url) {
    std::optional<PermissionKind> kind;
    std::string otherSite;
    if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) {
        kind = PermissionKind::Geolocation;
    } else if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) {
        kind = PermissionKind::Notifications;
    } else if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
        kind = MediaKind(WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request));
    } else if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) {
        kind = PermissionKind::Clipboard;
    } else if (WEBKIT_IS_WEBSITE_DATA_ACCESS_PERMISSION_REQUEST(request)) {
        auto* const access = WEBKIT_WEBSITE_DATA_ACCESS_PERMISSION_REQUEST(request);
        const char* const domain =
            webkit_website_data_access_permission_request_get_requesting_domain(access);
        kind = PermissionKind::SiteData;
        otherSite = domain != nullptr ? domain : "";
    }
    // Covers both a request type not listed above and a media request for which MediaKind found no
    // kind.
    if (!kind) {
        return std::nullopt;
    }
    return PermissionRequest{*kind, url, std::move(otherSite)};
}

HeldPermissions::~HeldPermissions() {
    RefuseAll();
}

// Takes a reference of its own, so the request outlives the caller's. Numbers run 1, 2, 3 and are
// not handed back after an answer, so a late answer to a decided request finds nothing.
unsigned HeldPermissions::Hold(WebKitPermissionRequest* request) {
    held.push_back({++lastId, platform::GObjectPtr<WebKitPermissionRequest>(
                                  static_cast<WebKitPermissionRequest*>(g_object_ref(request)))});
    return lastId;
}

bool HeldPermissions::Answer(unsigned id, bool allow) {
    const auto found =
        std::find_if(held.begin(), held.end(), [id](const Held& one) { return one.id == id; });
    if (found == held.end()) {
        return false;
    }
    // The request leaves the list before it is decided, so code that runs during the decision and
    // calls back here cannot decide it twice.
    const platform::GObjectPtr<WebKitPermissionRequest> request = std::move(found->request);
    held.erase(found);
    if (allow) {
        webkit_permission_request_allow(request.get());
    } else {
        webkit_permission_request_deny(request.get());
    }
    return true;
}

bool HeldPermissions::RefuseAll() {
    // Empties the list before the first refusal, for the same reason as in Answer.
    const std::vector<Held> refused = std::exchange(held, {});
    for (const Held& one : refused) {
        webkit_permission_request_deny(one.request.get());
    }
    return !refused.empty();
}

void AskForNotificationService(GCancellable* cancellable, std::function<void(bool)> done) {
    // The cancellable must not be null, since a reference to it is taken here and each step checks
    // it.
    auto question = std::make_unique<ServiceQuestion>(ServiceQuestion{
        platform::GObjectPtr<GCancellable>(static_cast<GCancellable*>(g_object_ref(cancellable))),
        std::move(done)});
    g_bus_get(G_BUS_TYPE_SESSION, cancellable, &BusFound, question.release());
}

}  // namespace browser
