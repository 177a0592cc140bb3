// The floor the benchmarks compare against: one window, one web view per URL argument in a
// notebook, nothing else. Prints "loaded <ms> <url>" (CLOCK_MONOTONIC milliseconds) each
// time a view finishes its first load, so the runner can time it against its own clock.
#include <gtk/gtk.h>
#include <stdio.h>
#include <time.h>
#include <webkit2/webkit2.h>

static double MonotonicMs(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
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

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1024, 768);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    GtkWidget* notebook = gtk_notebook_new();
    gtk_container_add(GTK_CONTAINER(window), notebook);
    for (int i = 1; i < argc; ++i) {
        GtkWidget* view = webkit_web_view_new();
        g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), NULL);
        gtk_notebook_append_page(GTK_NOTEBOOK(notebook), view, NULL);
        webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[i]);
    }
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
