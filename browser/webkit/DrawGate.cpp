#include "browser/webkit/DrawGate.h"

#include <string>

#include "platform/DiagLog.h"

namespace browser {
namespace {

std::string UriOf(WebKitWebView* view) {
    const char* const uri = webkit_web_view_get_uri(view);
    return uri != nullptr ? uri : "";
}

}  // namespace

DrawGate::DrawGate(WebKitWebView* view) : view(view) {
    GObject* const object = G_OBJECT(view);
    // Before the engine's own handler, which does the drawing.
    g_signal_connect(object, "draw", G_CALLBACK(&DrawGate::OnDraw), this);
    g_signal_connect(object, "unmap", G_CALLBACK(&DrawGate::OnUnmap), this);
    g_signal_connect(object, "notify::is-loading", G_CALLBACK(&DrawGate::OnLoading), this);
    g_signal_connect(object, "load-changed", G_CALLBACK(&DrawGate::OnLoadChanged), this);
    g_signal_connect(object, "web-process-terminated", G_CALLBACK(&DrawGate::OnTerminated), this);
}

DrawGate::~DrawGate() {
    g_signal_handlers_disconnect_by_data(view, this);
}

gboolean DrawGate::OnDraw(GtkWidget*, cairo_t* cairo, DrawGate* self) {
    if (self->Closed()) {
        if (!self->held) {
            self->held = true;
            platform::DiagLog::Write("view-draw-held", {{"url", UriOf(self->view)}});
        }
        // What the engine shows of a page that has drawn nothing yet.
        GdkRGBA background;
        webkit_web_view_get_background_color(self->view, &background);
        gdk_cairo_set_source_rgba(cairo, &background);
        cairo_paint(cairo);
        return TRUE;
    }
    if (!self->reached) {
        self->reached = true;
        platform::DiagLog::Write("view-drawn", {{"url", UriOf(self->view)}});
    }
    // A draw of a document leaves the engine a picture of the page to draw from.
    self->drawn = self->drawn || self->hasDocument;
    return FALSE;
}

void DrawGate::OnUnmap(GtkWidget*, DrawGate* self) {
    // The engine lets go of the picture of a view that stays off screen for a while.
    self->reached = false;
    self->drawn = false;
    self->held = false;
}

void DrawGate::OnLoading(WebKitWebView*, GParamSpec*, DrawGate* self) {
    // A load the program asks for counts from the moment it is asked, long before the engine
    // says it has started.
    if (webkit_web_view_is_loading(self->view)) {
        self->navigating = true;
    } else {
        self->NavigationOver();
    }
}

void DrawGate::OnLoadChanged(WebKitWebView*, WebKitLoadEvent loadEvent, DrawGate* self) {
    switch (loadEvent) {
        case WEBKIT_LOAD_STARTED:
            self->navigating = true;
            break;
        case WEBKIT_LOAD_COMMITTED:
            self->hasDocument = true;
            self->NavigationOver();
            break;
        case WEBKIT_LOAD_FINISHED:
            self->NavigationOver();
            break;
        case WEBKIT_LOAD_REDIRECTED:
            break;
    }
}

void DrawGate::OnTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, DrawGate* self) {
    // A new process starts with nothing drawn.
    self->hasDocument = false;
    self->drawn = false;
    self->NavigationOver();
}

void DrawGate::NavigationOver() {
    navigating = false;
    if (held) {
        held = false;
        gtk_widget_queue_draw(GTK_WIDGET(view));
    }
}

}  // namespace browser
