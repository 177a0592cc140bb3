/*
 * Shows web notifications through the desktop's notification service over D-Bus and carries clicks
 * and closings between the two. A request passes through two asynchronous steps, finding the
 * session bus and then calling Notify, with a heap-allocated Pending handed from one callback to
 * the next. The id in the reply becomes the key in the shared Shown state. From then on, whichever
 * side closes first removes the entry through Forget, so the echo from the other side finds
 * nothing and stops there.
 */
#include "browser/webkit/DesktopNotifications.h"

#include <gio/gio.h>

#include <map>
#include <memory>
#include <string_view>
#include <utility>

#include "platform/GObjectPtr.h"

namespace browser {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kObject = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
constexpr const char* kClickAction = "default";

using NotificationPtr = platform::GObjectPtr<WebKitNotification>;

NotificationPtr Ref(WebKitNotification* notification) {
    return NotificationPtr(static_cast<WebKitNotification*>(g_object_ref(notification)));
}

// The notifications the service shows, by the service's id; the session bus they are on.
struct Shown {
    platform::GObjectPtr<GDBusConnection> bus;
    std::map<guint32, NotificationPtr> byId;
};

Shown& Showing() {
    static Shown shown;
    return shown;
}

std::string Text(const char* text) {
    return text != nullptr ? text : "";
}

void CloseOnService(guint32 id) {
    if (GDBusConnection* const bus = Showing().bus.get()) {
        // No callback is given, so the call is sent and its outcome ignored.
        g_dbus_connection_call(bus, kService, kObject, kInterface, "CloseNotification",
                               g_variant_new("(u)", id), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
                               nullptr, nullptr, nullptr);
    }
}

// Forgets the notification of id; null when none was shown under it.
NotificationPtr Forget(guint32 id) {
    auto& byId = Showing().byId;
    const auto found = byId.find(id);
    if (found == byId.end()) {
        return nullptr;
    }
    // Moved out before the erase, so that the reference lives on for the caller to use.
    NotificationPtr notification = std::move(found->second);
    byId.erase(found);
    // The id is the handler's data, so this takes off the "closed" handler set in Notified. It has
    // to happen before the caller closes the notification, or OnPageClosed would run for a closing
    // that came from the service.
    g_signal_handlers_disconnect_by_data(notification.get(), GUINT_TO_POINTER(id));
    return notification;
}

void OnPageClosed(WebKitNotification*, gpointer data) {
    const guint32 id = GPOINTER_TO_UINT(data);
    if (Forget(id)) {
        CloseOnService(id);
    }
}

// Ids that are not in the map are ignored, because Forget gives null for them.
void OnServiceSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                     const gchar* signal, GVariant* parameters, gpointer) {
    guint32 id = 0;
    if (std::string_view(signal) == "ActionInvoked") {
        const gchar* action = nullptr;
        g_variant_get(parameters, "(u&s)", &id, &action);
        if (std::string_view(action) != kClickAction) {
            return;
        }
        if (const NotificationPtr notification = Forget(id)) {
            webkit_notification_clicked(notification.get());
            // The service may answer with NotificationClosed, which then finds the id already
            // forgotten, so the page hears of the click alone.
            CloseOnService(id);
        }
    } else if (std::string_view(signal) == "NotificationClosed") {
        guint32 reason = 0;
        g_variant_get(parameters, "(uu)", &id, &reason);
        if (const NotificationPtr notification = Forget(id)) {
            webkit_notification_close(notification.get());
        }
    }
}

void Watch(GDBusConnection* bus) {
    // A second subscription would deliver each signal twice.
    if (Showing().bus) {
        return;
    }
    Showing().bus.reset(static_cast<GDBusConnection*>(g_object_ref(bus)));
    g_dbus_connection_signal_subscribe(bus, kService, kInterface, nullptr, kObject, nullptr,
                                       G_DBUS_SIGNAL_FLAGS_NONE, &OnServiceSignal, nullptr,
                                       nullptr);
}

struct Pending {
    NotificationPtr notification;
    std::string site;
};

void Notified(GObject* source, GAsyncResult* result, gpointer data) {
    // Takes back the ownership released in BusFound, so each return below frees it.
    const std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
    g_autoptr(GVariant) reply =
        g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
    if (reply == nullptr) {
        return;
    }
    guint32 id = 0;
    g_variant_get(reply, "(u)", &id);
    // Connected before the move below, which leaves pending->notification empty.
    g_signal_connect(pending->notification.get(), "closed", G_CALLBACK(&OnPageClosed),
                     GUINT_TO_POINTER(id));
    Showing().byId[id] = std::move(pending->notification);
}

void BusFound(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
    g_autoptr(GDBusConnection) bus = g_bus_get_finish(result, nullptr);
    if (bus == nullptr) {
        return;
    }
    // Subscribed before Notify is sent, so that the listener is in place when the notification
    // appears.
    Watch(bus);
    WebKitNotification* const notification = pending->notification.get();
    // A body "Hi" with the site "news" gives two lines, "Hi" and "news"; an empty site adds no
    // line.
    const std::string body = Text(webkit_notification_get_body(notification)) +
                             (pending->site.empty() ? "" : "\n" + pending->site);
    // Pairs of key and label, ended by the null that the "^as" format needs. The key is the one
    // OnServiceSignal compares with.
    const gchar* const actions[] = {kClickAction, "打开", nullptr};
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string("tabrino"));
    // The 0 asks for a new notification instead of replacing one, and the final -1 leaves the
    // display time to the service. A reply that is not of type "(u)" fails the call, so Notified
    // can unpack any reply it gets.
    g_dbus_connection_call(bus, kService, kObject, kInterface, "Notify",
                           g_variant_new("(susss^asa{sv}i)", "Tabrino", 0u, "tabrino",
                                         Text(webkit_notification_get_title(notification)).c_str(),
                                         body.c_str(), actions, &hints, -1),
                           G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &Notified,
                           pending.release());
}

}  // namespace

void ShowDesktopNotification(WebKitNotification* notification, const std::string& site) {
    // The added reference keeps the notification alive through both asynchronous steps, whatever
    // the caller does with its own.
    auto pending = std::make_unique<Pending>(Pending{Ref(notification), site});
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, &BusFound, pending.release());
}

}  // namespace browser
