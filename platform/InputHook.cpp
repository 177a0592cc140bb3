#include "platform/InputHook.h"

#include <X11/Xutil.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <wx/defs.h>
#include <wx/toplevel.h>

#include <map>

namespace platform {
namespace {

struct Hooks {
    InputHook::KeyFilter keys;
    InputHook::ReleaseObserver releases;
    InputHook::PressFilter presses;
    // Buttons whose press was used: their release is used up too.
    unsigned usedButtons = 0;
};

// Bit of a button in Hooks::usedButtons; 0 for numbers past what it holds.
unsigned ButtonBit(guint button) {
    return button < 32 ? 1u << button : 0u;
}

std::map<GtkWidget*, Hooks>& Attached() {
    static std::map<GtkWidget*, Hooks> attached;
    return attached;
}

int WxKeyCode(guint keyval) {
    const guint upper = gdk_keyval_to_upper(keyval);
    if (upper >= GDK_KEY_A && upper <= GDK_KEY_Z) {
        return static_cast<int>('A' + (upper - GDK_KEY_A));
    }
    if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F12) {
        return WXK_F1 + static_cast<int>(keyval - GDK_KEY_F1);
    }
    if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) {
        return static_cast<int>('0' + (keyval - GDK_KEY_0));
    }
    switch (keyval) {
        case GDK_KEY_plus:
            return '+';
        case GDK_KEY_equal:
            return '=';
        case GDK_KEY_minus:
            return '-';
        case GDK_KEY_KP_Add:
            return WXK_NUMPAD_ADD;
        case GDK_KEY_KP_Subtract:
            return WXK_NUMPAD_SUBTRACT;
        case GDK_KEY_Home:
            return WXK_HOME;
        case GDK_KEY_Page_Up:
            return WXK_PAGEUP;
        case GDK_KEY_Page_Down:
            return WXK_PAGEDOWN;
        case GDK_KEY_Insert:
        case GDK_KEY_KP_Insert:
            return WXK_INSERT;
        case GDK_KEY_Delete:
        case GDK_KEY_KP_Delete:
            return WXK_DELETE;
        case GDK_KEY_BackSpace:
            return WXK_BACK;
        case GDK_KEY_Escape:
            return WXK_ESCAPE;
        case GDK_KEY_Return:
        case GDK_KEY_KP_Enter:
            return WXK_RETURN;
        case GDK_KEY_Tab:
        case GDK_KEY_ISO_Left_Tab:
            return WXK_TAB;
        case GDK_KEY_Left:
            return WXK_LEFT;
        case GDK_KEY_Right:
            return WXK_RIGHT;
        case GDK_KEY_Up:
            return WXK_UP;
        case GDK_KEY_Down:
            return WXK_DOWN;
        case GDK_KEY_space:
            return WXK_SPACE;
        case GDK_KEY_Alt_L:
        case GDK_KEY_Alt_R:
            return WXK_ALT;
        default:
            return 0;
    }
}

int WxModifiers(guint state) {
    int modifiers = 0;
    if ((state & GDK_CONTROL_MASK) != 0) {
        modifiers |= wxMOD_CONTROL;
    }
    if ((state & GDK_SHIFT_MASK) != 0) {
        modifiers |= wxMOD_SHIFT;
    }
    if ((state & GDK_MOD1_MASK) != 0) {
        modifiers |= wxMOD_ALT;
    }
    return modifiers;
}

Hooks* HooksFor(GdkEvent* event) {
    GtkWidget* const widget = gtk_get_event_widget(event);
    if (widget == nullptr) {
        return nullptr;
    }
    const auto found = Attached().find(gtk_widget_get_toplevel(widget));
    return found != Attached().end() ? &found->second : nullptr;
}

// A modal window of the program (a wx dialog or one the toolkit runs itself, such as the print
// dialog) other than the event's own window holds the input: the toolkit will not deliver the
// event, so nobody else may act on it either.
bool HeldByOtherModal(GdkEvent* event) {
    GtkWidget* const grab = gtk_grab_get_current();
    GtkWidget* const widget = gtk_get_event_widget(event);
    if (grab == nullptr || widget == nullptr) {
        return false;
    }
    GtkWidget* const holder = gtk_widget_get_toplevel(grab);
    return holder != gtk_widget_get_toplevel(widget) && GTK_IS_WINDOW(holder) &&
           gtk_window_get_modal(GTK_WINDOW(holder));
}

bool IsButtonPress(GdkEventType type) {
    return type == GDK_BUTTON_PRESS || type == GDK_2BUTTON_PRESS || type == GDK_3BUTTON_PRESS;
}

bool FilterPress(Hooks& hooks, GdkEvent* event) {
    const guint button = event->button.button;
    // The extra events the toolkit adds for a double or triple click go where the press went.
    if (event->type != GDK_BUTTON_PRESS) {
        return (hooks.usedButtons & ButtonBit(button)) != 0;
    }
    if (!hooks.presses || HeldByOtherModal(event)) {
        return false;
    }
    // Copied first: the filter may change the window tree, this window's hooks included.
    const auto filter = hooks.presses;
    GtkWidget* const window = gtk_widget_get_toplevel(gtk_get_event_widget(event));
    if (!filter(static_cast<int>(button))) {
        return false;
    }
    if (const auto still = Attached().find(window); still != Attached().end()) {
        still->second.usedButtons |= ButtonBit(button);
    }
    return true;
}

bool Filter(GdkEvent* event) {
    Hooks* const hooks = HooksFor(event);
    if (hooks == nullptr) {
        return false;
    }
    if (event->type == GDK_KEY_PRESS && hooks->keys) {
        const KeyStroke stroke{WxModifiers(event->key.state), WxKeyCode(event->key.keyval)};
        return stroke.keyCode != 0 && hooks->keys(stroke);
    }
    if (IsButtonPress(event->type)) {
        return FilterPress(*hooks, event);
    }
    if (event->type == GDK_BUTTON_RELEASE) {
        const unsigned bit = ButtonBit(event->button.button);
        if ((hooks->usedButtons & bit) != 0) {
            hooks->usedButtons &= ~bit;
            return true;
        }
        if (hooks->releases && !HeldByOtherModal(event)) {
            // Copied first: the observer may change the window tree.
            const auto observer = hooks->releases;
            observer(static_cast<int>(event->button.button), static_cast<int>(event->button.x_root),
                     static_cast<int>(event->button.y_root));
        }
    }
    return false;
}

void Dispatch(GdkEvent* event, gpointer) {
    if (!Filter(event)) {
        gtk_main_do_event(event);
    }
}

void Install() {
    // The toolkit puts its own handler in place while it yields (for instance while it waits
    // for the clipboard) and then restores the default one, so this runs again at every idle.
    gdk_event_handler_set(Dispatch, nullptr, nullptr);
}

}  // namespace

void InputHook::Attach(wxTopLevelWindow* window, KeyFilter keys, ReleaseObserver releases,
                       PressFilter presses) {
    Install();
    Attached()[window->GetHandle()] =
        Hooks{std::move(keys), std::move(releases), std::move(presses)};
    window->Bind(wxEVT_IDLE, [](wxIdleEvent& event) {
        event.Skip();
        Install();
    });
}

void InputHook::Detach(wxTopLevelWindow* window) {
    Attached().erase(window->GetHandle());
}

void SetWindowClassName(wxTopLevelWindow* window, const char* className) {
    GtkWidget* const widget = window->GetHandle();
    if (widget == nullptr) {
        return;
    }
    gtk_widget_realize(widget);
    GdkWindow* const gdkWindow = gtk_widget_get_window(widget);
    if (gdkWindow == nullptr || !GDK_IS_X11_WINDOW(gdkWindow)) {
        return;
    }
    XClassHint hint;
    hint.res_name = const_cast<char*>(g_get_prgname() != nullptr ? g_get_prgname() : "tabrino");
    hint.res_class = const_cast<char*>(className);
    XSetClassHint(GDK_WINDOW_XDISPLAY(gdkWindow), GDK_WINDOW_XID(gdkWindow), &hint);
}

void PresentWindow(wxTopLevelWindow* window, const char* startupToken) {
    GtkWidget* const widget = window->GetHandle();
    if (widget == nullptr) {
        return;
    }
    if (startupToken != nullptr && startupToken[0] != '\0') {
        gtk_window_set_startup_id(GTK_WINDOW(widget), startupToken);
    }
    gtk_window_present_with_time(GTK_WINDOW(widget), GDK_CURRENT_TIME);
}

}  // namespace platform
