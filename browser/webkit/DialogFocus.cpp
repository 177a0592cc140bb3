#include "browser/webkit/DialogFocus.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace browser {
namespace {

// The dialog shown over the page, if any: a child the view shows above its own drawing.
GtkWidget* ShownDialog(GtkWidget* view) {
    GtkWidget* shown = nullptr;
    gtk_container_forall(
        GTK_CONTAINER(view),
        [](GtkWidget* child, gpointer found) {
            if (gtk_widget_get_visible(child)) {
                *static_cast<GtkWidget**>(found) = child;
            }
        },
        &shown);
    return shown;
}

// A container's children in reading order: a grid's row by row, left to right, any other's
// as it holds them.
std::vector<GtkWidget*> InReadingOrder(GtkWidget* container) {
    GList* const list = gtk_container_get_children(GTK_CONTAINER(container));
    std::vector<GtkWidget*> children;
    for (GList* child = list; child != nullptr; child = child->next) {
        children.push_back(GTK_WIDGET(child->data));
    }
    g_list_free(list);
    if (GTK_IS_GRID(container)) {
        const auto place = [container](GtkWidget* child) {
            int top = 0;
            int left = 0;
            gtk_container_child_get(GTK_CONTAINER(container), child, "top-attach", &top,
                                    "left-attach", &left, nullptr);
            return std::pair(top, left);
        };
        std::stable_sort(children.begin(), children.end(),
                         [&](GtkWidget* a, GtkWidget* b) { return place(a) < place(b); });
    }
    return children;
}

// The first text field of the dialog, in reading order: a dialog shown while the view was
// hidden has not laid out its fields yet, so the toolkit cannot tell which comes first.
GtkWidget* FirstEntry(GtkWidget* widget) {
    if (GTK_IS_ENTRY(widget)) {
        return gtk_widget_get_visible(widget) && gtk_widget_is_sensitive(widget) ? widget : nullptr;
    }
    if (!GTK_IS_CONTAINER(widget)) {
        return nullptr;
    }
    for (GtkWidget* const child : InReadingOrder(widget)) {
        if (GtkWidget* const found = FirstEntry(child)) {
            return found;
        }
    }
    return nullptr;
}

// Gives the dialog's first (or last) field the keyboard.
void FocusFirst(GtkWidget* dialog, GtkDirectionType direction) {
    GtkWidget* const toplevel = gtk_widget_get_toplevel(dialog);
    if (GTK_IS_WINDOW(toplevel)) {
        // Without a focus inside it, the dialog starts at its first field for this direction.
        gtk_window_set_focus(GTK_WINDOW(toplevel), nullptr);
    }
    gtk_widget_child_focus(dialog, direction);
}

gboolean OnFocusIn(GtkWidget* view, GdkEvent*, gpointer) {
    // The view itself was given the keyboard, which belongs to its dialog: to the dialog's
    // first text field, as when the engine shows it.
    if (GtkWidget* const dialog = ShownDialog(view)) {
        if (GtkWidget* const entry = FirstEntry(dialog)) {
            gtk_widget_grab_focus(entry);
        } else {
            FocusFirst(dialog, GTK_DIR_TAB_FORWARD);
        }
    }
    return FALSE;
}

}  // namespace

void BindDialogFocus(GtkWidget* view) {
    g_signal_connect(view, "focus-in-event", G_CALLBACK(&OnFocusIn), nullptr);
}

bool MoveInDialog(GtkWidget* view, bool forward) {
    GtkWidget* const dialog = ShownDialog(view);
    GtkWidget* const toplevel = gtk_widget_get_toplevel(view);
    GtkWidget* const focus =
        GTK_IS_WINDOW(toplevel) ? gtk_window_get_focus(GTK_WINDOW(toplevel)) : nullptr;
    if (dialog == nullptr || focus == nullptr || !gtk_widget_is_ancestor(focus, dialog)) {
        return false;
    }
    const GtkDirectionType direction = forward ? GTK_DIR_TAB_FORWARD : GTK_DIR_TAB_BACKWARD;
    if (!gtk_widget_child_focus(dialog, direction)) {
        FocusFirst(dialog, direction);
    }
    return true;
}

}  // namespace browser
