/*
 * Listens to the GTK signals of an open popup and its submenus and turns certain keys and pointer
 * moves into a request to go to another popup. The static functions only pass signals on to OnKey,
 * OnPointer and OnShown; the first two store the request and then cancel the top menu. The request
 * is meant to be read with GetRequest once the menu has closed. The handlers hold a bare pointer
 * to the watch, so its destructor disconnects them.
 */
#include "kit/PopupMenuWatch.h"

#include <gtk/gtk.h>

#include <utility>

namespace {

gboolean OnKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer watch) {
    return static_cast<CPopupMenuWatch*>(watch)->OnKey(widget, event->keyval) ? TRUE : FALSE;
}

gboolean OnMotion(GtkWidget*, GdkEventMotion* event, gpointer watch) {
    static_cast<CPopupMenuWatch*>(watch)->OnPointer(
        wxPoint(static_cast<int>(event->x_root), static_cast<int>(event->y_root)));
    // FALSE lets the menu handle the motion as well, so items still highlight under the pointer.
    return FALSE;
}

void OnMap(GtkWidget*, gpointer watch) {
    static_cast<CPopupMenuWatch*>(watch)->OnShown();
}

GtkWidget* OpenSubmenu(GtkWidget* menu) {
    GtkWidget* item = gtk_menu_shell_get_selected_item(GTK_MENU_SHELL(menu));
    // Nothing may be highlighted yet; Right then counts as being on an item without a submenu and
    // moves on to the next popup.
    if (item == nullptr || !GTK_IS_MENU_ITEM(item)) {
        return nullptr;
    }
    return gtk_menu_item_get_submenu(GTK_MENU_ITEM(item));
}

}  // namespace

CPopupMenuWatch::CPopupMenuWatch(wxMenu& menu, int current,
                                 std::function<int(const wxPoint&)> buttonAt, bool selectFirstItem)
    : m_top(menu.m_menu),
      m_current(current),
      m_buttonAt(std::move(buttonAt)),
      m_selectFirstItem(selectFirstItem) {
    Watch(menu);
    if (m_top != nullptr) {
        // Connected to run after the toolkit's own handler, so the menu is already mapped when its
        // first item is selected.
        g_signal_connect_after(m_top, "map", G_CALLBACK(OnMap), this);
    }
}

CPopupMenuWatch::~CPopupMenuWatch() {
    for (GtkWidget* widget : m_watched) {
        // Removes every handler that has this watch as its data, including the "map" one on the
        // top menu, before the reference taken in Watch is dropped.
        g_signal_handlers_disconnect_by_data(widget, this);
        g_object_unref(widget);
    }
}

CPopupMenuWatch::Request CPopupMenuWatch::GetRequest() const {
    return m_request;
}

void CPopupMenuWatch::Cancel() {
    if (m_cancelled || m_top == nullptr) {
        return;
    }
    // Set before the menu is cancelled, so a call that arrives while it closes does not cancel it
    // again.
    m_cancelled = true;
    gtk_menu_shell_cancel(GTK_MENU_SHELL(m_top));
}

bool CPopupMenuWatch::OnKey(GtkWidget* menu, unsigned keyval) {
    GtkWidget* submenu = OpenSubmenu(menu);
    if (submenu != nullptr && gtk_widget_get_mapped(submenu)) {
        return false;  // the open submenu has the keys
    }
    switch (keyval) {
        case GDK_KEY_Left:
        case GDK_KEY_KP_Left:
            if (menu != m_top) {
                return false;  // closes the submenu
            }
            m_request.step = -1;
            break;
        case GDK_KEY_Right:
        case GDK_KEY_KP_Right:
            if (submenu != nullptr) {
                return false;  // opens the submenu
            }
            m_request.step = 1;
            break;
        default:
            return false;
    }
    // Reached only with a step stored. Returning true then stops the signal, so the menu does not
    // act on the same key.
    Cancel();
    return true;
}

void CPopupMenuWatch::OnPointer(const wxPoint& screen) {
    const int target = m_buttonAt ? m_buttonAt(screen) : -1;
    if (target < 0 || target == m_current) {
        return;
    }
    m_request.target = target;
    Cancel();
}

void CPopupMenuWatch::OnShown() {
    if (m_selectFirstItem && m_top != nullptr) {
        gtk_menu_shell_select_first(GTK_MENU_SHELL(m_top), TRUE);
    }
}

void CPopupMenuWatch::Watch(wxMenu& menu) {
    GtkWidget* widget = menu.m_menu;
    if (widget == nullptr) {
        return;
    }
    g_signal_connect(widget, "key-press-event", G_CALLBACK(OnKeyPress), this);
    g_signal_connect(widget, "motion-notify-event", G_CALLBACK(OnMotion), this);
    // Held so that the handlers can be disconnected even if the menu goes first.
    m_watched.push_back(GTK_WIDGET(g_object_ref(widget)));
    // Goes down through the submenus that exist now; one added later would not be watched.
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        if (wxMenu* submenu = item->GetSubMenu()) {
            Watch(*submenu);
        }
    }
}
