#pragma once

#include <wx/menuitem.h>

// GTK 3 hides menu item pictures unless an item asks to show its own; the commands that have
// a toolbar picture show it in the menus too.
void ShowMenuItemImage(wxMenuItem& item);
