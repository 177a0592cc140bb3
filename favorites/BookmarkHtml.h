#pragma once

#include <string>
#include <string_view>

#include "favorites/BookmarkTree.h"

namespace favorites {

struct FavoriteMenu;

// Reads a bookmarks file of the kind every browser exports ("NETSCAPE-Bookmark-file-1"): an
// <H3> names a folder whose entries stand in the <DL> after it, an <A HREF> is a bookmark, an
// <HR> a separator (skipped). Tags and entities in titles are read as the browsers write them;
// text that is not valid UTF-8 is read as GBK, as older Chinese exports are. One pass, so any
// size and any nesting of input takes time in proportion to its length.
BookmarkTree ReadBookmarksHtml(std::string_view bytes);

// The favourites as such a file, in the menu's order: UTF-8, every text escaped.
std::string WriteBookmarksHtml(const FavoriteMenu& menu);

}  // namespace favorites
