/*
 * Lists a favourites folder for display, and makes or moves entries in it without replacing what
 * is there. Labels are for show and sorting only; paths keep the bytes found on disk.
 */
#include "favorites/FavoriteItems.h"

#include "favorites/DisplayName.h"
#include "favorites/FavoritesFolder.h"
#include "favorites/NameOrder.h"
#include "favorites/ShortcutWriter.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

namespace favorites {

std::vector<FavoriteItem> ListFavoriteItems(const std::string& folder, bool withShortcuts) {
    std::vector<std::pair<NameKey, FavoriteItem>> folders, shortcuts;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        // Kept apart from `error`, so that an entry whose type cannot be read does not end the
        // loop.
        std::error_code typeError;
        if (it->is_directory(typeError)) {
            std::string label = DisplayName(name);
            // Braced initialisers run left to right, so the key is made before the label is moved
            // away.
            folders.push_back({MakeNameKey(label), {std::move(label), it->path().string(), true}});
        } else if (withShortcuts && !IsHiddenName(name) && name.ends_with(".url")) {
            std::string label = DisplayName(std::string_view(name).substr(0, name.size() - 4));
            shortcuts.push_back(
                {MakeNameKey(label), {std::move(label), it->path().string(), false}});
        }
    }
    const auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
    // Stable, so equal keys stay in listing order.
    std::ranges::stable_sort(folders, byKey);
    std::ranges::stable_sort(shortcuts, byKey);
    std::vector<FavoriteItem> items;
    for (auto* group : {&folders, &shortcuts}) {
        for (auto& [key, item] : *group) {
            items.push_back(std::move(item));
        }
    }
    return items;
}

std::string MakeNewFolder(const std::string& parent, const std::string& name) {
    const std::string safe = SafeShortcutName(name);
    if (safe.empty()) {
        return {};
    }
    // mkdir itself tests whether a name is free, leaving no gap between check and creation. Only
    // EEXIST leads to the next number, up to 999; another error would recur for each name.
    for (int number = 1; number < 1000; ++number) {
        const std::string path = parent + "/" + NumberedName(safe, number);
        if (mkdir(path.c_str(), 0755) == 0) {
            return path;
        }
        if (errno != EEXIST) {
            return {};
        }
    }
    return {};
}

MoveResult MoveFavorite(const std::string& from, const std::string& to) {
    // An unchanged name counts as moved, since a no-replace move would find the entry itself in
    // the way.
    if (from == to) {
        return MoveResult::Moved;
    }
    return platform::MoveNoReplace(from, to);
}

}  // namespace favorites
