/*
 * Sets GTK's dark-theme preference from the colour scheme the desktop portal reports over the
 * session bus. The constructor notes the toolkit's own choice and asks for the bus; OnBus then
 * subscribes to changes and sends one Read, and both the reply and later signals end in Apply. All
 * of it is asynchronous and runs on callbacks, which share one State. Destroying the object
 * cancels what is under way and ends the subscription.
 */
#include "platform/DesktopColourScheme.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <memory>
#include <utility>

#include "platform/GObjectPtr.h"

namespace platform {
namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalObject = "/org/freedesktop/portal/desktop";
constexpr const char* kSettings = "org.freedesktop.portal.Settings";
constexpr const char* kAppearance = "org.freedesktop.appearance";
constexpr const char* kColourScheme = "color-scheme";

// The portal's values: no preference, dark, light.
constexpr guint32 kPreferDark = 1;
constexpr guint32 kPreferLight = 2;

struct VariantUnref {
    void operator()(GVariant* value) const { g_variant_unref(value); }
};
using VariantPtr = std::unique_ptr<GVariant, VariantUnref>;

struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

// Older portals wrap the value in one more variant.
VariantPtr Unwrapped(GVariant* value) {
    // Takes a reference of its own, so the caller keeps its own and the result is released
    // separately, wrapped or not.
    VariantPtr inner(g_variant_ref(value));
    while (g_variant_is_of_type(inner.get(), G_VARIANT_TYPE_VARIANT)) {
        inner.reset(g_variant_get_variant(inner.get()));
    }
    return inner;
}

}  // namespace

struct DesktopColourScheme::State {
    GObjectPtr<GCancellable> cancellable{g_cancellable_new()};
    GObjectPtr<GDBusConnection> bus;
    guint subscription = 0;
    // What the toolkit's settings chose before the desktop said anything.
    gboolean toolkitDark = FALSE;

    // Runs before the members are released, so the bus is still there to unsubscribe from.
    // OnChanged holds a bare pointer to this state, which is why the subscription must end here.
    ~State() {
        g_cancellable_cancel(cancellable.get());
        if (subscription != 0) {
            g_dbus_connection_signal_unsubscribe(bus.get(), subscription);
        }
    }

    void Apply(GVariant* value) const {
        const VariantPtr scheme = Unwrapped(value);
        if (!g_variant_is_of_type(scheme.get(), G_VARIANT_TYPE_UINT32)) {
            return;
        }
        const guint32 preference = g_variant_get_uint32(scheme.get());
        // 1 gives dark and 2 gives light; 0 or an unknown number goes back to what the toolkit had
        // at the start, not to the value set last.
        const gboolean dark = preference == kPreferDark    ? TRUE
                              : preference == kPreferLight ? FALSE
                                                           : toolkitDark;
        GtkSettings* const settings = gtk_settings_get_default();
        gboolean current = FALSE;
        g_object_get(settings, "gtk-application-prefer-dark-theme", &current, nullptr);
        // Setting the property notifies its listeners even when the value is the same, so it is
        // written only on a real change.
        if (current != dark) {
            g_object_set(settings, "gtk-application-prefer-dark-theme", dark, nullptr);
        }
    }

    // A reply may come after the state has gone: each call carries a weak reference.
    using Weak = std::weak_ptr<State>;
    // The weak reference goes to the heap because a C callback carries just one pointer. Each Pass
    // needs exactly one Take, which frees it.
    static gpointer Pass(const std::shared_ptr<State>& self) {
        return std::make_unique<Weak>(self).release();
    }
    static std::shared_ptr<State> Take(gpointer data) {
        return std::unique_ptr<Weak>(static_cast<Weak*>(data))->lock();
    }

    static void OnBus(GObject*, GAsyncResult* result, gpointer data) {
        GError* error = nullptr;
        GObjectPtr<GDBusConnection> bus(g_bus_get_finish(result, &error));
        const ErrorPtr failure(error);
        // Taken before any early return, as a failed or cancelled call also comes back here and
        // its weak reference must be freed.
        const std::shared_ptr<State> self = Take(data);
        // No session bus: no portal either, and the toolkit's settings stand.
        if (!bus || !self) {
            return;
        }
        self->bus = std::move(bus);
        // Subscribing before the Read means that a change made while the reply is on its way is
        // still heard.
        self->subscription = g_dbus_connection_signal_subscribe(
            self->bus.get(), kPortal, kSettings, "SettingChanged", kPortalObject, kAppearance,
            G_DBUS_SIGNAL_FLAGS_NONE, &State::OnChanged, self.get(), nullptr);
        g_dbus_connection_call(self->bus.get(), kPortal, kPortalObject, kSettings, "Read",
                               g_variant_new("(ss)", kAppearance, kColourScheme),
                               G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, -1,
                               self->cancellable.get(), &State::OnRead, Pass(self));
    }

    static void OnRead(GObject* bus, GAsyncResult* result, gpointer data) {
        GError* error = nullptr;
        const VariantPtr reply(
            g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error));
        const ErrorPtr failure(error);
        const std::shared_ptr<State> self = Take(data);
        // No portal, or one that knows no colour scheme.
        if (!reply || !self) {
            return;
        }
        // The reply is a tuple with one variant in it; Apply strips that wrapping and any further
        // one.
        const VariantPtr value(g_variant_get_child_value(reply.get(), 0));
        self->Apply(value.get());
    }

    static void OnChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                          GVariant* parameters, gpointer data) {
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) {
            return;
        }
        const gchar* group = nullptr;
        const gchar* key = nullptr;
        GVariant* value = nullptr;
        // The two strings are borrowed from parameters, while the value comes with a reference of
        // its own, which owned releases.
        g_variant_get(parameters, "(&s&sv)", &group, &key, &value);
        const VariantPtr owned(value);
        if (g_strcmp0(group, kAppearance) == 0 && g_strcmp0(key, kColourScheme) == 0) {
            static_cast<State*>(data)->Apply(value);
        }
    }
};

DesktopColourScheme::DesktopColourScheme() : state(std::make_shared<State>()) {
    // The toolkit's own choice must be read before the first Apply can overwrite the setting.
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme",
                 &state->toolkitDark, nullptr);
    g_bus_get(G_BUS_TYPE_SESSION, state->cancellable.get(), &State::OnBus, State::Pass(state));
}

DesktopColourScheme::~DesktopColourScheme() = default;

}  // namespace platform
