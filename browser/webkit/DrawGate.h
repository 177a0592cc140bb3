#pragma once

#include <webkit2/webkit2.h>

namespace browser {

// Keeps the engine from drawing a view that has no picture of its page while the page is on its
// way to a new document. To draw such a view the engine asks the page's web process for a
// picture and holds the whole UI thread until it comes, for up to half a second; but from the
// moment a navigation goes ahead until its document is committed, the process draws nothing,
// and the commit itself waits for this thread to answer the response. So that first draw always
// waited the full half second, and the page loaded that much later: a new tab, a tab shown
// again after a while behind, a restored page. Until the document is committed (or the load
// ends without one) the view's background shows instead; once it is, the process draws at once.
class DrawGate {
  public:
    explicit DrawGate(WebKitWebView* view);
    ~DrawGate();
    DrawGate(const DrawGate&) = delete;
    DrawGate& operator=(const DrawGate&) = delete;

  private:
    static gboolean OnDraw(GtkWidget*, cairo_t*, DrawGate* self);
    static void OnUnmap(GtkWidget*, DrawGate* self);
    static void OnLoading(WebKitWebView*, GParamSpec*, DrawGate* self);
    static void OnLoadChanged(WebKitWebView*, WebKitLoadEvent loadEvent, DrawGate* self);
    static void OnTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, DrawGate* self);

    bool Closed() const { return navigating && !drawn; }
    void NavigationOver();

    WebKitWebView* view;       // owned by the engine view, which owns this too
    bool navigating = false;   // a navigation of the main frame has yet to commit
    bool hasDocument = false;  // some document was committed since the process started
    bool drawn = false;        // drawn with a document since the view was last put on screen
    bool reached = false;      // a draw reached the engine since then
    bool held = false;         // a draw was kept from the engine since then
};

}  // namespace browser
