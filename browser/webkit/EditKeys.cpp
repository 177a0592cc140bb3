#include "browser/webkit/EditKeys.h"

namespace browser {
namespace {

// The editing command a key asks for, or null for any other key.
const char* CommandOf(const GdkEventKey& key) {
    const guint modifiers =
        key.state & (GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK);
    const guint keyval = gdk_keyval_to_lower(key.keyval);
    if (keyval == GDK_KEY_z && modifiers == GDK_CONTROL_MASK) {
        return WEBKIT_EDITING_COMMAND_UNDO;
    }
    if ((keyval == GDK_KEY_z && modifiers == (GDK_CONTROL_MASK | GDK_SHIFT_MASK)) ||
        (keyval == GDK_KEY_y && modifiers == GDK_CONTROL_MASK)) {
        return WEBKIT_EDITING_COMMAND_REDO;
    }
    return nullptr;
}

// Runs after the view's own handler, which passes on only the keys the page declined.
gboolean OnUnusedKey(GtkWidget* widget, GdkEventKey* key, gpointer) {
    const char* const command = CommandOf(*key);
    if (command == nullptr) {
        return FALSE;
    }
    webkit_web_view_execute_editing_command(WEBKIT_WEB_VIEW(widget), command);
    return TRUE;
}

}  // namespace

void BindEditKeys(WebKitWebView* view) {
    g_signal_connect_after(view, "key-press-event", G_CALLBACK(&OnUnusedKey), nullptr);
}

}  // namespace browser
