/*
 * Has a menu item show its picture always; an item without a widget, or with another kind, stays
 * unchanged.
 */
#include "kit/MenuItemImage.h"

#include <gtk/gtk.h>

void ShowMenuItemImage(wxMenuItem& item) {
    GtkWidget* widget = item.GetMenuItem();
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    if (widget != nullptr && GTK_IS_IMAGE_MENU_ITEM(widget)) {
        gtk_image_menu_item_set_always_show_image(GTK_IMAGE_MENU_ITEM(widget), TRUE);
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
}
