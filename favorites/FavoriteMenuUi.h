#pragma once

#include <wx/menu.h>
#include <wx/string.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "favorites/FavoriteMenu.h"

namespace favorites {

// The characters a favourite's name shows at most in the menu; a longer one is shortened in the
// middle, so that one long name cannot make the menu as wide as the screen.
constexpr std::size_t kMenuLabelLimit = 60;

// The entry that ends a level with more entries than it shows.
constexpr std::string_view kMoreFavorites = "更多收藏…";

// The text a menu item shows for a favourite's name as it is written: an "&" shows as an "&"
// (no mnemonic), a tab or another control character as a blank, an empty name as one blank.
wxString FavoriteMenuLabel(std::string_view name);

// Asked to show a folder of the favourites, named by its folders' names on disk from the top.
using ShowFavoritesFolder = std::function<void(const std::vector<std::string>& names)>;

// The favourites drop-down for a model: popup "Favority" of menu 132 with its placeholder
// removed and the model's entries added, each shortcut carrying its command
// (FavoriteCommandId), one past both command ranges shown greyed; a level with entries left out
// ends with "更多收藏…", which asks for its folder. A sub-menu gets its entries when the menu
// holding it opens, so a large folder shows at once.
std::unique_ptr<wxMenu> MakeFavoriteMenu(const FavoriteMenu& menu,
                                         ShowFavoritesFolder showFolder = {});

// The model's entries, as MakeFavoriteMenu makes them, appended to a menu of other items after
// its first ownItems and a separator; what an earlier call appended goes first.
void AppendFavorites(wxMenu& menu, std::size_t ownItems, const FavoriteMenu& model,
                     ShowFavoritesFolder showFolder = {});

}  // namespace favorites
