#include "browser/webkit/EditKeys.h"

#include <algorithm>
#include <deque>
#include <memory>

namespace browser {
namespace {

constexpr const char* kSentKeysKey = "tabrino-sent-keys";
// More keys than anyone types while a page is slow to answer.
constexpr std::size_t kKeysRemembered = 32;

// A key press as the engine copies it to hand it back.
struct KeySignature {
    guint32 time;
    guint16 code;
    guint keyval;
    guint state;

    bool operator==(const KeySignature&) const = default;
};

KeySignature SignatureOf(const GdkEventKey& key) {
    return {key.time, key.hardware_keycode, key.keyval, key.state};
}

// The engine hands an unused key back by dispatching it again, and takes the next key press the
// view sees for that return. Once the view lost the focus in between (the page went behind, the
// address box took the keyboard) the return went elsewhere, and the next key typed into the
// view would be taken for it and never reach the page.
struct SentKeys {
    std::deque<KeySignature> awaiting;
    // The key now dispatched is one the view sent to the page before.
    bool returning = false;
    bool resending = false;
};

// Runs before the view's own handler.
gboolean OnKey(GtkWidget*, GdkEventKey* key, SentKeys* sent) {
    const KeySignature signature = SignatureOf(*key);
    const auto found = std::ranges::find(sent->awaiting, signature);
    if (sent->resending) {
        if (found == sent->awaiting.end()) {
            sent->awaiting.push_back(signature);
        }
        return FALSE;
    }
    sent->returning = found != sent->awaiting.end();
    if (sent->returning) {
        sent->awaiting.erase(found);
    } else {
        sent->awaiting.push_back(signature);
        if (sent->awaiting.size() > kKeysRemembered) {
            sent->awaiting.pop_front();
        }
    }
    return FALSE;
}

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

// Runs after the view's own handler, which passes on only the keys the page declined, and a
// fresh key it took for the return of an earlier one.
gboolean OnUnusedKey(GtkWidget* widget, GdkEventKey* key, SentKeys* sent) {
    if (!sent->returning && !sent->resending && gtk_widget_is_focus(widget)) {
        // The view has used up the return it waited for: now the page gets the key.
        sent->resending = true;
        gtk_widget_event(widget, reinterpret_cast<GdkEvent*>(key));
        sent->resending = false;
        return TRUE;
    }
    const char* const command = CommandOf(*key);
    if (command == nullptr) {
        return FALSE;
    }
    webkit_web_view_execute_editing_command(WEBKIT_WEB_VIEW(widget), command);
    return TRUE;
}

}  // namespace

void BindEditKeys(WebKitWebView* view) {
    auto* const sent = std::make_unique<SentKeys>().release();
    g_object_set_data_full(G_OBJECT(view), kSentKeysKey, sent, [](gpointer data) {
        std::unique_ptr<SentKeys>(static_cast<SentKeys*>(data));
    });
    g_signal_connect(view, "key-press-event", G_CALLBACK(&OnKey), sent);
    g_signal_connect_after(view, "key-press-event", G_CALLBACK(&OnUnusedKey), sent);
}

}  // namespace browser
