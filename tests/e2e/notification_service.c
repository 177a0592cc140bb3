/* A stand-in for the desktop's notification service, on the bus DBUS_SESSION_BUS_ADDRESS names:
 * it owns the service's name and prints "ready", then one line for every notification it is
 * given: "notify", its id, the sender's application name, summary and body, tab-separated.
 * For every id read from its input (one a line) it tells that the user clicked that
 * notification and prints "sent". */
#include <gio/gio.h>
#include <glib-unix.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#define SERVICE "org.freedesktop.Notifications"
#define OBJECT "/org/freedesktop/Notifications"
#define INTERFACE "org.freedesktop.Notifications"

/* GDBus checks incoming calls against this text before on_call sees them: undeclared methods and
   wrong argument types are refused there. The arguments of Notify add up to (susssasa{sv}i), which
   the g_variant_get in on_call has to match type for type. */
static const char introspection[] =
    "<node><interface name='" INTERFACE
    "'>"
    "<method name='GetCapabilities'><arg type='as' direction='out'/></method>"
    "<method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
    "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='as' direction='in'/><arg type='a{sv}' direction='in'/>"
    "<arg type='i' direction='in'/><arg type='u' direction='out'/></method>"
    "<method name='CloseNotification'><arg type='u' direction='in'/></method>"
    "<method name='GetServerInformation'><arg type='s' direction='out'/>"
    "<arg type='s' direction='out'/><arg type='s' direction='out'/>"
    "<arg type='s' direction='out'/></method>"
    "<signal name='ActionInvoked'><arg type='u'/><arg type='s'/></signal>"
    "<signal name='NotificationClosed'><arg type='u'/><arg type='u'/></signal>"
    "</interface></node>";

static GDBusConnection* bus;
static GMainLoop* loop;
/* Raised before use, so the first id given is 1; 0 in a Notify call means that nothing is
   replaced. */
static guint32 last_id;

/* Tabs and line ends would break the one-line record. */
static void print_field(const char* text) {
    for (; *text != '\0'; ++text) {
        putchar(*text == '\t' || *text == '\n' ? ' ' : *text);
    }
}

/* Runs from the main loop, in the same thread as on_input, so the two share the connection without
   a lock. Each branch answers the invocation once. The last branch takes whatever is left as
   Notify; a method added to the introspection text needs its own branch before it, or its
   arguments would be unpacked with the wrong types. */
static void on_call(GDBusConnection* connection, const gchar* sender, const gchar* path,
                    const gchar* interface, const gchar* method, GVariant* parameters,
                    GDBusMethodInvocation* invocation, gpointer data) {
    if (g_strcmp0(method, "GetCapabilities") == 0) {
        const gchar* capabilities[] = {"actions", "body", NULL};
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", capabilities));
    } else if (g_strcmp0(method, "GetServerInformation") == 0) {
        g_dbus_method_invocation_return_value(
            invocation, g_variant_new("(ssss)", "stand-in", "tests", "1", "1.2"));
    } else if (g_strcmp0(method, "CloseNotification") == 0) {
        /* A NULL value sends an empty reply, which fits a method declared without out arguments. */
        g_dbus_method_invocation_return_value(invocation, NULL);
    } else {
        const gchar *app = NULL, *icon = NULL, *summary = NULL, *body = NULL;
        guint32 replaces = 0;
        /* The & forms lend pointers into parameters, so nothing is freed here and the strings must
           not be kept after the call. The three NULLs skip the actions, the hints and the timeout. */
        g_variant_get(parameters, "(&su&s&s&s@as@a{sv}i)", &app, &replaces, &icon, &summary, &body,
                      NULL, NULL, NULL);
        /* With last_id at 4, a call with replaces 0 gets 5, while one with replaces 3 keeps 3 and
           leaves last_id at 4. */
        const guint32 id = replaces != 0 ? replaces : ++last_id;
        printf("notify\t%u\t", id);
        print_field(app);
        putchar('\t');
        print_field(summary);
        putchar('\t');
        print_field(body);
        putchar('\n');
        /* Output to a pipe is buffered in blocks, so without the flush a waiting reader would not
           see the record. It goes out before the reply that gives the sender its id. */
        fflush(stdout);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
    }
}

static gboolean own_name(void) {
    g_autoptr(GError) error = NULL;
    /* 4: fail rather than queue behind another owner. */
    g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", SERVICE, 4u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, NULL,
        &error);
    if (reply == NULL) {
        fprintf(stderr, "RequestName failed: %s\n", error->message);
        return FALSE;
    }
    guint32 result = 0;
    g_variant_get(reply, "(u)", &result);
    /* The bus answers 1 when this connection became the owner; with flag 4, a name already taken
       gives 3 instead. */
    return result == 1;
}

/* Takes one read as one id, so the writer should wait for "sent" before it writes the next. */
static gboolean on_input(gint fd, GIOCondition condition, gpointer data) {
    char line[32];
    const ssize_t length = read(fd, line, sizeof line - 1);
    /* 0 is the end of the input and a negative length a failed read; both end the loop, and main
       then returns 0. */
    if (length <= 0) {
        g_main_loop_quit(loop);
        return G_SOURCE_REMOVE;
    }
    /* The read leaves one byte of the buffer free, so even a full 31 bytes have room for the
       terminator. */
    line[length] = '\0';
    const guint32 id = (guint32)strtoul(line, NULL, 10);
    g_autoptr(GError) error = NULL;
    /* The NULL destination broadcasts the signal. Emitting only queues it, so the flush has to
       succeed before "sent" may be printed. The key "default" stands for a click on the
       notification itself. */
    if (!g_dbus_connection_emit_signal(bus, NULL, OBJECT, INTERFACE, "ActionInvoked",
                                       g_variant_new("(us)", id, "default"), &error) ||
        !g_dbus_connection_flush_sync(bus, NULL, &error)) {
        fprintf(stderr, "click not sent: %s\n", error->message);
        exit(1);
    }
    printf("sent\n");
    fflush(stdout);
    return G_SOURCE_CONTINUE;
}

int main(void) {
    g_autoptr(GError) error = NULL;
    bus = g_bus_get_sync(G_BUS_TYPE_SESSION, NULL, &error);
    if (bus == NULL) {
        fprintf(stderr, "no bus: %s\n", error->message);
        return 1;
    }
    g_autoptr(GDBusNodeInfo) node = g_dbus_node_info_new_for_xml(introspection, &error);
    static const GDBusInterfaceVTable vtable = {on_call, NULL, NULL, {0}};
    /* The object is registered before the name is requested, so a client that sees the name appear
       finds the object already there. Registration returns 0 on failure. */
    if (node == NULL || g_dbus_connection_register_object(bus, OBJECT, node->interfaces[0], &vtable,
                                                          NULL, NULL, &error) == 0) {
        fprintf(stderr, "no object: %s\n", error != NULL ? error->message : "");
        return 1;
    }
    if (!own_name()) {
        return 1;
    }
    printf("ready\n");
    fflush(stdout);
    loop = g_main_loop_new(NULL, FALSE);
    /* G_IO_HUP wakes on_input when the writer closes its end with nothing left to read, which is
       how the service is told to stop. */
    g_unix_fd_add(0, G_IO_IN | G_IO_HUP, on_input, NULL);
    g_main_loop_run(loop);
    return 0;
}
