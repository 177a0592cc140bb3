/* A stand-in for the desktop's settings portal, on the bus DBUS_SESSION_BUS_ADDRESS names: it
 * owns the portal's name and answers for the colour scheme given as its argument (0 no
 * preference, 1 dark, 2 light), wrapped as older portals do; it prints "ready", then for every
 * scheme read from its input (one a line) tells the change and prints "sent". */
#include <gio/gio.h>
#include <glib-unix.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#define SERVICE "org.freedesktop.portal.Desktop"
#define OBJECT "/org/freedesktop/portal/desktop"
#define INTERFACE "org.freedesktop.portal.Settings"
#define APPEARANCE "org.freedesktop.appearance"
#define SCHEME "color-scheme"

/* Read is the one method declared, and GDBus refuses others, so on_call does not look at the
   method name. A second method here would need a check there. */
static const char introspection[] =
    "<node><interface name='" INTERFACE "'>"
    "<method name='Read'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='v' direction='out'/></method>"
    "<signal name='SettingChanged'><arg type='s'/><arg type='s'/><arg type='v'/></signal>"
    "</interface></node>";

/* The current value: main sets it, on_input replaces it and on_call reads it. All three run in the
   main thread, so it needs no lock. */
static guint32 scheme;
static GDBusConnection *bus;
static GMainLoop *loop;

static void on_call(GDBusConnection *connection, const gchar *sender, const gchar *path,
                    const gchar *interface, const gchar *method, GVariant *parameters,
                    GDBusMethodInvocation *invocation, gpointer data) {
    const gchar *group = NULL;
    const gchar *key = NULL;
    /* Both strings are borrowed from parameters and hold only as long as it does. */
    g_variant_get(parameters, "(&s&s)", &group, &key);
    if (g_strcmp0(group, APPEARANCE) != 0 || g_strcmp0(key, SCHEME) != 0) {
        g_dbus_method_invocation_return_dbus_error(
            invocation, "org.freedesktop.portal.Error.NotFound", "no such setting");
        return;
    }
    /* The value is wrapped twice: for scheme 1 the reply is a variant holding a variant holding
       uint32 1. The outer one comes from "(v)", the inner one from g_variant_new_variant. A client
       has to unwrap both, unlike the value in SettingChanged, which has one layer. */
    g_dbus_method_invocation_return_value(
        invocation,
        g_variant_new("(v)", g_variant_new_variant(g_variant_new_uint32(scheme))));
}

static gboolean own_name(void) {
    g_autoptr(GError) error = NULL;
    /* 4: fail rather than queue behind another owner. */
    g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", SERVICE, 4u), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, -1, NULL, &error);
    if (reply == NULL) {
        fprintf(stderr, "RequestName failed: %s\n", error->message);
        return FALSE;
    }
    guint32 result = 0;
    g_variant_get(reply, "(u)", &result);
    /* 1 means that this connection now owns the name; another owner makes the bus answer 3, and
       main gives up before printing "ready". */
    return result == 1;
}

/* Called by the main loop when input is readable or closed. One read counts as one scheme, so the
   writer should wait for "sent" between two. */
static gboolean on_input(gint fd, GIOCondition condition, gpointer data) {
    char line[32];
    const ssize_t length = read(fd, line, sizeof line - 1);
    /* End of input and a failed read both stop the loop, and the process ends with 0. */
    if (length <= 0) {
        g_main_loop_quit(loop);
        return G_SOURCE_REMOVE;
    }
    line[length] = '\0';
    /* Stored before the signal goes out, so a client that answers the signal with a Read call gets
       the new scheme. atoi stops at the line end: "2\n" gives 2. */
    scheme = (guint32)atoi(line);
    g_autoptr(GError) error = NULL;
    /* The signal is flushed to the bus before "sent" is printed. The flush is tried only if
       emitting worked, so error is set by one call at most. */
    if (!g_dbus_connection_emit_signal(
            bus, NULL, OBJECT, INTERFACE, "SettingChanged",
            g_variant_new("(ssv)", APPEARANCE, SCHEME, g_variant_new_uint32(scheme)), &error) ||
        !g_dbus_connection_flush_sync(bus, NULL, &error)) {
        fprintf(stderr, "change not sent: %s\n", error->message);
        exit(1);
    }
    printf("sent\n");
    fflush(stdout);
    return G_SOURCE_CONTINUE;
}

int main(int argc, char **argv) {
    /* Without an argument, or with one that does not start with a number, the scheme is 0. */
    scheme = argc > 1 ? (guint32)atoi(argv[1]) : 0;
    g_autoptr(GError) error = NULL;
    bus = g_bus_get_sync(G_BUS_TYPE_SESSION, NULL, &error);
    if (bus == NULL) {
        fprintf(stderr, "no bus: %s\n", error->message);
        return 1;
    }
    g_autoptr(GDBusNodeInfo) node = g_dbus_node_info_new_for_xml(introspection, &error);
    static const GDBusInterfaceVTable vtable = {on_call, NULL, NULL, {0}};
    /* Comes before own_name, so whoever waits for the name to appear can call Read at once. */
    if (node == NULL ||
        g_dbus_connection_register_object(bus, OBJECT, node->interfaces[0], &vtable, NULL, NULL,
                                          &error) == 0) {
        fprintf(stderr, "no object: %s\n", error != NULL ? error->message : "");
        return 1;
    }
    if (!own_name()) {
        return 1;
    }
    printf("ready\n");
    /* The process that started this one may read through a pipe, where "ready" would otherwise
       stay in the buffer while the loop runs. */
    fflush(stdout);
    loop = g_main_loop_new(NULL, FALSE);
    g_unix_fd_add(0, G_IO_IN | G_IO_HUP, on_input, NULL);
    g_main_loop_run(loop);
    return 0;
}
