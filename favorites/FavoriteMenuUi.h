#pragma once

#include <wx/menu.h>
#include <wx/string.h>

#include <memory>
#include <string_view>

#include "favorites/FavoriteMenu.h"

namespace favorites {

// The text a menu item shows for a favourite's name. An "&" marks the next character as the
// mnemonic and "&&" stands for one "&", as menu texts always do; a tab would start the item's
// key name, so it shows as a blank; an empty name shows as one blank.
wxString FavoriteMenuLabel(std::string_view name);

// The favourites drop-down for a model: popup "Favority" of menu 132 with its placeholder
// removed and the model's entries added, each shortcut carrying its command
// (FavoriteCommandId), one past both command ranges shown greyed. A sub-menu gets its entries
// when the menu holding it opens, so a large folder shows at once.
std::unique_ptr<wxMenu> MakeFavoriteMenu(const FavoriteMenu& menu);

}  // namespace favorites
