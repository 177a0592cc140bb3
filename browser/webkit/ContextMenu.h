#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "platform/GObjectPtr.h"

namespace browser {

// Whether the user's click on a link asks for it in a page of its own behind this one: a
// middle click, or a click with Ctrl held. Scripts' clicks never do.
bool OpensInBackground(WebKitNavigationAction* action);

// A view's right-click menu as this program offers it: the engine's own entries, less those
// that would open a window of the engine's own (or the inspector while it is off), with
// "在新标签页中打开链接" on links and "查看源文件" everywhere.
class ContextMenu {
  public:
    struct Actions {
        std::function<void(const std::string& url)> openInBackground;
        std::function<void()> showSource;
    };

    ContextMenu(WebKitWebView* view, Actions actions);
    ~ContextMenu();
    ContextMenu(const ContextMenu&) = delete;
    ContextMenu& operator=(const ContextMenu&) = delete;

  private:
    static gboolean OnContextMenu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent*,
                                  WebKitHitTestResult* hit, ContextMenu* self);
    static void OnOpenLink(GSimpleAction*, GVariant* url, ContextMenu* self);
    static void OnShowSource(GSimpleAction*, GVariant*, ContextMenu* self);

    void Edit(WebKitWebView* view, WebKitContextMenu* menu, WebKitHitTestResult* hit) const;
    // Where the entries that lead to us stand, for tests that choose them.
    void LogRows(WebKitContextMenu* menu) const;

    WebKitWebView* view;
    Actions actions;
    platform::GObjectPtr<GSimpleAction> openLink;
    platform::GObjectPtr<GSimpleAction> showSource;
};

}  // namespace browser
