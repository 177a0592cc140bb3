#include "favorites/FavoriteMenu.h"

#include "favorites/DisplayName.h"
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
#include <iterator>
#include <memory>
#include <set>

namespace favorites {
namespace {

constexpr std::size_t kFirstRangeSize = res::ID_FAVORITE_LAST - res::ID_FAVORITE_FIRST + 1;
constexpr std::size_t kMoreRangeSize = res::ID_FAVORITE_MORE_LAST - res::ID_FAVORITE_MORE_FIRST + 1;

enum class Kind { Folder, Shortcut, Other };

struct Listed {
    std::string name;
    Kind kind;
};

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};
using Listing = std::unique_ptr<DIR, DirCloser>;

// A link counts as what it leads to. One that leads nowhere counts as a shortcut, so that it is
// listed and opens nothing; a FIFO would block its reader, and sockets and devices are no files.
Kind KindOf(int folderFd, const dirent& entry) {
    switch (entry.d_type) {
        case DT_DIR:
            return Kind::Folder;
        case DT_REG:
            return Kind::Shortcut;
        case DT_LNK:
        case DT_UNKNOWN:
            break;
        default:
            return Kind::Other;
    }
    struct stat info {};
    if (fstatat(folderFd, entry.d_name, &info, 0) != 0) {
        return Kind::Shortcut;
    }
    return S_ISDIR(info.st_mode)   ? Kind::Folder
           : S_ISREG(info.st_mode) ? Kind::Shortcut
                                   : Kind::Other;
}

// The folder's entries in the order the file system lists them.
std::vector<Listed> ListFolder(DIR* listing) {
    std::vector<Listed> entries;
    while (const dirent* entry = readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            entries.push_back({std::string(name), KindOf(dirfd(listing), *entry)});
        }
    }
    return entries;
}

bool IsShortcut(const Listed& item) {
    return item.kind == Kind::Shortcut && !IsHiddenName(item.name) && item.name.ends_with(".url");
}

// An entry as read, before the shortcuts are numbered.
struct Node {
    FavoriteMenuEntry entry;     // without children and index
    NameKey key;                 // folders only: of the label
    std::string file;            // shortcuts only: the file's name
    std::string url;             // shortcuts only
    std::vector<Node> children;  // folders only: the sub-folders by name, then the shortcuts
    std::size_t walked = 0;      // folders only: when it was read among its siblings
};

// A shortcut's label: its file's name without ".url".
std::string ShortcutLabel(std::string_view name) {
    return DisplayName(name.substr(0, name.size() - 4));
}

Node MakeNode(std::string_view name, bool isFolder) {
    Node node;
    node.entry.label = isFolder ? DisplayName(name) : ShortcutLabel(name);
    node.entry.isFolder = isFolder;
    if (isFolder) {
        node.entry.name = name;
        node.key = MakeNameKey(node.entry.label);
    } else {
        node.file = name;
    }
    return node;
}

bool KeyLess(const Node& a, const Node& b) {
    return a.key < b.key;
}

class MenuReader {
  public:
    explicit MenuReader(std::size_t levelLimit) : limit_(levelLimit) {}

    // Reads the folder `name` (relative to the open folder `parentFd`) into `folder`; false when
    // it cannot be read or its subtree holds no shortcut. Folders are opened relative to their
    // parent, so no path is walked twice and none grows too long.
    bool Read(int parentFd, const char* name, Node& folder) {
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
        std::vector<Node> folders = ReadFolders(fd, listed);
        const std::size_t shownFolders = std::min(folders.size(), limit_);
        std::size_t shortcutCount = 0;
        std::vector<Node> shortcuts =
            FirstShortcuts(fd, listed, limit_ - shownFolders, shortcutCount);
        if (folders.empty() && shortcutCount == 0) {
            return false;
        }
        folder.entry.leftOut = folders.size() - shownFolders + shortcutCount - shortcuts.size();
        folders.erase(folders.begin() + static_cast<std::ptrdiff_t>(shownFolders), folders.end());
        folder.children = std::move(folders);
        std::ranges::move(shortcuts, std::back_inserter(folder.children));
        return true;
    }

  private:
    // The first `room` shortcuts by label, an equal label after those listed before it, with
    // their URLs; only these are read, and one that cannot be read opens nothing. `count` is
    // told how many there are in all.
    static std::vector<Node> FirstShortcuts(int folderFd, const std::vector<Listed>& listed,
                                            std::size_t room, std::size_t& count) {
        std::vector<std::pair<NameKey, std::size_t>> keys;
        for (std::size_t i = 0; i < listed.size(); ++i) {
            if (IsShortcut(listed[i])) {
                keys.emplace_back(MakeNameKey(ShortcutLabel(listed[i].name)), i);
            }
        }
        count = keys.size();
        const auto end = keys.begin() + static_cast<std::ptrdiff_t>(std::min(room, keys.size()));
        std::partial_sort(keys.begin(), end, keys.end());
        std::vector<Node> shortcuts;
        for (auto key = keys.begin(); key != end; ++key) {
            Node shortcut = MakeNode(listed[key->second].name, false);
            const std::optional<std::string> bytes =
                ReadShortcutPrefixAt(folderFd, shortcut.file.c_str());
            shortcut.url = bytes ? ParseShortcutKeyed(*bytes) : std::string();
            shortcuts.push_back(std::move(shortcut));
        }
        return shortcuts;
    }

    // Folders are read in listing order, and each is placed by name among the folders placed
    // so far.
    std::vector<Node> ReadFolders(int folderFd, const std::vector<Listed>& listed) {
        std::vector<Node> folders;
        for (const Listed& item : listed) {
            if (item.kind != Kind::Folder) {
                continue;
            }
            Node folder = MakeNode(item.name, true);
            folder.walked = walked_++;
            if (Read(folderFd, item.name.c_str(), folder)) {
                folders.insert(std::ranges::upper_bound(folders, folder, KeyLess),
                               std::move(folder));
            }
        }
        return folders;
    }

    const std::size_t limit_;
    std::set<FolderId> visited_;
    std::size_t walked_ = 0;
};

// A level's shortcuts take consecutive indices in display order, then its sub-folders follow
// in the order they were read, each with its whole subtree.
std::vector<FavoriteMenuEntry> Number(std::vector<Node>& level, std::vector<std::string>& urls) {
    std::vector<FavoriteMenuEntry> entries(level.size());
    std::vector<std::size_t> folders;
    for (std::size_t i = 0; i < level.size(); ++i) {
        if (level[i].entry.isFolder) {
            folders.push_back(i);
            continue;
        }
        entries[i] = std::move(level[i].entry);
        entries[i].index = urls.size();
        urls.push_back(std::move(level[i].url));
    }
    std::ranges::sort(folders, {}, [&](std::size_t i) { return level[i].walked; });
    for (const std::size_t i : folders) {
        entries[i] = std::move(level[i].entry);
        entries[i].children = Number(level[i].children, urls);
    }
    return entries;
}

}  // namespace

FavoriteMenu BuildFavoriteMenuModel(const std::string& folder, std::size_t levelLimit) {
    FavoriteMenu menu;
    Node top;
    if (!folder.empty() && MenuReader(levelLimit).Read(AT_FDCWD, folder.c_str(), top)) {
        menu.entries = Number(top.children, menu.favoriteUrls);
        menu.leftOut = top.entry.leftOut;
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
