#include "favorites/FavoriteMenu.h"

#include "favorites/FavoritesFolder.h"
#include "favorites/FolderIdentity.h"
#include "favorites/NameOrder.h"
#include "favorites/ShortcutFile.h"
#include "res/ResourceIds.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
using Listing = std::unique_ptr<DIR, DirCloser>;

bool IsFolder(int folderFd, const dirent& entry) {
    if (entry.d_type == DT_DIR) {
        return true;
    }
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) {
        return false;
    }
    struct stat info {};
    return fstatat(folderFd, entry.d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
}

// The folder's entries in the order the file system lists them.
std::vector<Listed> ListFolder(DIR* listing) {
    std::vector<Listed> entries;
    while (const dirent* entry = readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            entries.push_back({std::string(name), IsFolder(dirfd(listing), *entry)});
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

    // Appends the entries of the folder `name` (relative to the open folder `parentFd`) to
    // `menu`; true when its subtree holds a shortcut. Folders are opened relative to their
    // parent, so no path is walked twice and none grows too long.
    bool Build(int parentFd, const char* name, std::vector<FavoriteMenuEntry>& menu) {
        const int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            return false;
        }
        const Listing listing(fdopendir(fd));
        struct stat info {};
        if (!listing) {
            close(fd);
            return false;
        }
        if (fstat(fd, &info) != 0 || !visited_.insert(FolderId{info.st_dev, info.st_ino}).second) {
            return false;
        }
        const std::vector<Listed> listed = ListFolder(listing.get());
        const std::size_t first = urls_.size();
        AddShortcuts(fd, listed, menu);
        AddFolders(fd, listed, menu);
        return urls_.size() != first;
    }

  private:
    // Shortcuts sorted by label, an equal label after those listed before it; their indices
    // follow in that order.
    void AddShortcuts(int folderFd, const std::vector<Listed>& listed,
                      std::vector<FavoriteMenuEntry>& menu) {
        std::vector<std::pair<Sorted, std::string>> shortcuts;
        for (const Listed& item : listed) {
            if (item.isFolder || IsHiddenName(item.name) || !item.name.ends_with(".url")) {
                continue;
            }
            const std::optional<std::string> bytes =
                ReadShortcutPrefixAt(folderFd, item.name.c_str());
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
    void AddFolders(int folderFd, const std::vector<Listed>& listed,
                    std::vector<FavoriteMenuEntry>& menu) {
        std::vector<Sorted> folders;
        for (const Listed& item : listed) {
            if (!item.isFolder) {
                continue;
            }
            Sorted folder{MakeNameKey(item.name), {}};
            folder.entry.label = item.name;
            folder.entry.isFolder = true;
            if (Build(folderFd, item.name.c_str(), folder.entry.children)) {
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
        MenuBuilder(menu.favoriteUrls).Build(AT_FDCWD, folder.c_str(), menu.entries);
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
