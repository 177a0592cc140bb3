#include "favorites/FavoriteMenu.h"

#include "favorites/FavoritesFolder.h"
#include "favorites/FolderIdentity.h"
#include "favorites/NameOrder.h"
#include "favorites/ShortcutFile.h"
#include "res/ResourceIds.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <set>

namespace favorites {
namespace {

constexpr std::size_t kFirstRangeSize = res::ID_FAVORITE_LAST - res::ID_FAVORITE_FIRST + 1;
constexpr std::size_t kMoreRangeSize = res::ID_FAVORITE_MORE_LAST - res::ID_FAVORITE_MORE_FIRST + 1;

struct Listed {
    std::string name;
    bool isFolder;
};

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

bool IsFolder(const std::string& dir, const dirent& entry) {
    if (entry.d_type == DT_DIR) {
        return true;
    }
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) {
        return false;
    }
    struct stat info {};
    return stat((dir + entry.d_name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The folder's entries in the order the file system lists them; nothing when it cannot be
// listed.
std::optional<std::vector<Listed>> ListFolder(const std::string& dir) {
    const std::unique_ptr<DIR, DirCloser> listing(opendir(dir.c_str()));
    if (!listing) {
        return std::nullopt;
    }
    std::vector<Listed> entries;
    while (const dirent* entry = readdir(listing.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            entries.push_back({std::string(name), IsFolder(dir, *entry)});
        }
    }
    return entries;
}

struct Sorted {
    NameKey key;
    FavoriteMenuEntry entry;
};

bool KeyLess(const Sorted& a, const Sorted& b) {
    return a.key < b.key;
}

class MenuBuilder {
  public:
    explicit MenuBuilder(std::vector<std::string>& urls) : urls_(urls) {}

    // Appends the folder's entries to `menu`; true when its subtree holds a shortcut.
    bool Build(const std::string& folder, std::vector<FavoriteMenuEntry>& menu) {
        const std::optional<FolderId> id = IdentifyFolder(folder);
        if (!id || !visited_.insert(*id).second) {
            return false;
        }
        const std::string dir = folder.ends_with('/') ? folder : folder + "/";
        const std::optional<std::vector<Listed>> listed = ListFolder(dir);
        if (!listed) {
            return false;
        }
        const std::size_t first = urls_.size();
        AddShortcuts(dir, *listed, menu);
        AddFolders(dir, *listed, menu);
        return urls_.size() != first;
    }

  private:
    // Shortcuts sorted by label, an equal label after those listed before it; their indices
    // follow in that order.
    void AddShortcuts(const std::string& dir, const std::vector<Listed>& listed,
                      std::vector<FavoriteMenuEntry>& menu) {
        std::vector<std::pair<Sorted, std::string>> shortcuts;
        for (const Listed& item : listed) {
            if (item.isFolder || IsHiddenName(item.name) || !item.name.ends_with(".url")) {
                continue;
            }
            const std::optional<std::string> bytes = ReadShortcutPrefix(dir + item.name);
            if (!bytes) {
                continue;
            }
            std::string label = item.name.substr(0, item.name.size() - 4);
            NameKey key = MakeNameKey(label);
            FavoriteMenuEntry entry;
            entry.label = std::move(label);
            shortcuts.push_back(
                {Sorted{std::move(key), std::move(entry)}, ParseShortcutKeyed(*bytes)});
        }
        std::ranges::stable_sort(
            shortcuts, [](const auto& a, const auto& b) { return KeyLess(a.first, b.first); });
        for (auto& [sorted, url] : shortcuts) {
            sorted.entry.index = urls_.size();
            urls_.push_back(std::move(url));
            menu.push_back(std::move(sorted.entry));
        }
    }

    // Folders are walked in listing order, so their indices follow that order, and each is
    // placed by name among the folders placed so far, ahead of all shortcuts.
    void AddFolders(const std::string& dir, const std::vector<Listed>& listed,
                    std::vector<FavoriteMenuEntry>& menu) {
        std::vector<Sorted> folders;
        for (const Listed& item : listed) {
            if (!item.isFolder) {
                continue;
            }
            Sorted folder{MakeNameKey(item.name), {}};
            folder.entry.label = item.name;
            folder.entry.isFolder = true;
            if (Build(dir + item.name, folder.entry.children)) {
                folders.insert(std::ranges::upper_bound(folders, folder, KeyLess),
                               std::move(folder));
            }
        }
        std::vector<FavoriteMenuEntry> shortcuts = std::move(menu);
        menu.clear();
        menu.reserve(folders.size() + shortcuts.size());
        for (Sorted& folder : folders) {
            menu.push_back(std::move(folder.entry));
        }
        std::ranges::move(shortcuts, std::back_inserter(menu));
    }

    std::vector<std::string>& urls_;
    std::set<FolderId> visited_;
};

}  // namespace

FavoriteMenu BuildFavoriteMenuModel(const std::string& folder) {
    FavoriteMenu menu;
    if (!folder.empty()) {
        MenuBuilder(menu.favoriteUrls).Build(folder, menu.entries);
    }
    return menu;
}

int FavoriteCommandId(std::size_t index) {
    if (index < kFirstRangeSize) {
        return res::ID_FAVORITE_FIRST + static_cast<int>(index);
    }
    if (index - kFirstRangeSize < kMoreRangeSize) {
        return res::ID_FAVORITE_MORE_FIRST + static_cast<int>(index - kFirstRangeSize);
    }
    return 0;
}

std::optional<std::size_t> FavoriteIndexOfCommand(int commandId) {
    if (commandId >= res::ID_FAVORITE_FIRST && commandId <= res::ID_FAVORITE_LAST) {
        return static_cast<std::size_t>(commandId - res::ID_FAVORITE_FIRST);
    }
    if (commandId >= res::ID_FAVORITE_MORE_FIRST && commandId <= res::ID_FAVORITE_MORE_LAST) {
        return kFirstRangeSize + static_cast<std::size_t>(commandId - res::ID_FAVORITE_MORE_FIRST);
    }
    return std::nullopt;
}

std::optional<std::string> FavoriteUrlForCommand(const std::vector<std::string>& favoriteUrls,
                                                 int commandId) {
    const std::optional<std::size_t> index = FavoriteIndexOfCommand(commandId);
    if (!index || *index >= favoriteUrls.size() || favoriteUrls[*index].empty()) {
        return std::nullopt;
    }
    return favoriteUrls[*index];
}

}  // namespace favorites
