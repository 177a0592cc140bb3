// The floor the benchmarks compare against: one window, one web view per URL argument in a
// notebook, nothing else. Drawing is set up as the browser sets it up: without a GPU render
// node, no compositing in hardware, no toolkit GL and no GPU buffers between the processes. It
// lets the engine ask the GL driver for a render device, which the browser spares itself:
// measured here, sparing it made this program no faster, so the floor stays the faster one. Lines
// on its input open ("open <url>") and close ("close", the last view) views, for the open/close
// cycles. Prints "loaded <ms> <url>" (CLOCK_MONOTONIC milliseconds) each time a view finishes its
// first load and "closed <views left>". With --sandbox first, its web processes run in the engine's
// sandbox, as the browser's do; either way a sandboxed process is told there is no accessibility
// bus when the session has none, as the browser tells its own.
#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <webkit2/webkit2.h>

static WebKitSettings* settings;

static double MonotonicMs(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

static gboolean HasRenderNode(void) {
    GDir* devices = g_dir_open("/dev/dri", 0, NULL);
    gboolean found = FALSE;
    if (devices == NULL) {
        return FALSE;
    }
    for (const gchar* name = g_dir_read_name(devices); name != NULL && !found;
         name = g_dir_read_name(devices)) {
        found = g_str_has_prefix(name, "renderD");
    }
    g_dir_close(devices);
    return found;
}

static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    if (event != WEBKIT_LOAD_FINISHED ||
        GPOINTER_TO_INT(g_object_get_data(G_OBJECT(view), "done"))) {
        return;
    }
    g_object_set_data(G_OBJECT(view), "done", GINT_TO_POINTER(1));
    printf("loaded %.1f %s\n", MonotonicMs(), webkit_web_view_get_uri(view));
    fflush(stdout);
}

static void AddView(GtkNotebook* notebook, const char* url) {
    GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "settings", settings, NULL));
    g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), NULL);
    gtk_notebook_append_page(notebook, view, NULL);
    gtk_widget_show(view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), url);
}

static gboolean OnCommand(GIOChannel* input, GIOCondition condition, gpointer data) {
    GtkNotebook* notebook = GTK_NOTEBOOK(data);
    gchar* line = NULL;
    if (g_io_channel_read_line(input, &line, NULL, NULL, NULL) != G_IO_STATUS_NORMAL) {
        g_free(line);
        return G_SOURCE_REMOVE;
    }
    g_strchomp(line);
    if (g_str_has_prefix(line, "open ")) {
        AddView(notebook, line + strlen("open "));
    } else if (strcmp(line, "close") == 0) {
        const int views = gtk_notebook_get_n_pages(notebook);
        if (views > 0) {
            gtk_widget_destroy(gtk_notebook_get_nth_page(notebook, views - 1));
        }
        printf("closed %d\n", gtk_notebook_get_n_pages(notebook));
        fflush(stdout);
    }
    g_free(line);
    return G_SOURCE_CONTINUE;
}

static void SkipUnreachableAccessibilityBus(void) {
    if (g_getenv("WEBKIT_A11Y_BUS_ADDRESS") != NULL ||
        g_getenv("DBUS_SESSION_BUS_ADDRESS") != NULL) {
        return;
    }
    gchar* socket = g_build_filename(g_get_user_runtime_dir(), "bus", NULL);
    if (!g_file_test(socket, G_FILE_TEST_EXISTS)) {
        g_setenv("WEBKIT_A11Y_BUS_ADDRESS", "", FALSE);
    }
    g_free(socket);
}

int main(int argc, char** argv) {
    const gboolean sandbox = argc > 1 && strcmp(argv[1], "--sandbox") == 0;
    if (sandbox) {
        // The URLs follow the program's name, as without the option.
        for (int i = 1; i < argc; ++i) {
            argv[i] = argv[i + 1];
        }
        --argc;
    }
    const gboolean renderNode = HasRenderNode();
    if (!renderNode) {
        g_setenv("GDK_GL", "disable", FALSE);
        g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
    }
    gtk_init(&argc, &argv);
    SkipUnreachableAccessibilityBus();
    // Before the first web process starts, or it has no effect.
    webkit_web_context_set_sandbox_enabled(webkit_web_context_get_default(), sandbox);
    settings = webkit_settings_new();
    if (!renderNode) {
        webkit_settings_set_hardware_acceleration_policy(settings,
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    }
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1024, 768);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    GtkWidget* notebook = gtk_notebook_new();
    gtk_container_add(GTK_CONTAINER(window), notebook);
    for (int i = 1; i < argc; ++i) {
        AddView(GTK_NOTEBOOK(notebook), argv[i]);
    }
    GIOChannel* input = g_io_channel_unix_new(0);
    g_io_add_watch(input, G_IO_IN | G_IO_HUP, OnCommand, notebook);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
