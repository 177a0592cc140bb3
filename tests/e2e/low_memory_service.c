/* A stand-in for the system's low-memory service, on the bus DBUS_SYSTEM_BUS_ADDRESS names:
 * it owns the service's name, prints "ready", then for every level read from its input
 * (one a line) sends the warning and prints "sent". */
#include <gio/gio.h>
#include <stdio.h>
#include <stdlib.h>

#define SERVICE "org.freedesktop.LowMemoryMonitor"
#define OBJECT "/org/freedesktop/LowMemoryMonitor"

static gboolean own_name(GDBusConnection *bus) {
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
    return result == 1;
}

int main(void) {
    g_autoptr(GError) error = NULL;
    g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, NULL, &error);
    if (bus == NULL) {
        fprintf(stderr, "no bus: %s\n", error->message);
        return 1;
    }
    if (!own_name(bus)) {
        return 1;
    }
    printf("ready\n");
    fflush(stdout);
    char line[32];
    while (fgets(line, sizeof line, stdin) != NULL) {
        const int level = atoi(line);
        if (!g_dbus_connection_emit_signal(bus, NULL, OBJECT, SERVICE, "LowMemoryWarning",
                                           g_variant_new("(y)", (guchar)level), &error) ||
            !g_dbus_connection_flush_sync(bus, NULL, &error)) {
            fprintf(stderr, "warning not sent: %s\n", error->message);
            return 1;
        }
        printf("sent\n");
        fflush(stdout);
    }
    return 0;
}
