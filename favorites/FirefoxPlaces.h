#pragma once

#include <string>

#include "favorites/BookmarkTree.h"

namespace favorites {

// Reads the bookmarks of a "places.sqlite" database of a browser profile of the Firefox kind
// (tables moz_bookmarks and moz_places). The running browser may hold the file locked and keep
// recent changes in its "-wal" file, so both are copied to a private temporary folder first and
// only the copy is opened, read-only. The roots become folders named as the Chinese interface
// names them; the tags root is left out (its entries repeat bookmarks), separators and queries
// are skipped.
BookmarkReading ReadFirefoxPlaces(const std::string& placesPath);

}  // namespace favorites
