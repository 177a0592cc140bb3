#include "favorites/BookmarkImport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <unordered_map>
#include <vector>

#include "favorites/BookmarkHtml.h"
#include "favorites/FavoriteMenu.h"
#include "favorites/FavoritesFolder.h"
#include "favorites/ShortcutWriter.h"
#include "platform/FileOps.h"

namespace favorites {
namespace {

// A folder's path must leave room for one more name of up to 255 bytes within PATH_MAX.
constexpr std::size_t kMaxFolderPath = 4096 - 256 - 1;
constexpr int kMaxNumber = 100'000;
constexpr std::size_t kProgressEvery = 64;

// The numbers already used in one folder, so that many equal names cost no retries.
class FolderNames {
  public:
    // Tries "name", "name (2)"... from the first number not known to be taken; the number
    // that worked, or 0.
    template <typename Make>
    int Place(const std::string& folder, const std::string& key, Make make) {
        int& next = next_[folder][key];
        for (int number = std::max(next, 1); number <= kMaxNumber; ++number) {
            switch (make(number)) {
                case WriteResult::Written:
                    next = number + 1;
                    return number;
                case WriteResult::Exists:
                    continue;
                case WriteResult::Failed:
                    return 0;
            }
        }
        return 0;
    }

  private:
    std::unordered_map<std::string, std::unordered_map<std::string, int>> next_;
};

WriteResult MakeFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0755) == 0) {
        return WriteResult::Written;
    }
    return errno == EEXIST ? WriteResult::Exists : WriteResult::Failed;
}

// The folder made for `title` inside `parent`, or `parent` when none can be made there.
std::string PlaceFolder(const std::string& parent, std::string_view title, FolderNames& names) {
    std::string safe = SafeShortcutName(title);
    if (safe.empty()) {
        safe = "_";
    }
    if (parent.size() > kMaxFolderPath) {
        return parent;
    }
    std::string made;
    // A "/" cannot stand in a name, so folders and shortcuts keep their numbers apart.
    const int number = names.Place(parent, safe + "/", [&](int n) {
        made = parent + "/" + NumberedName(safe, n);
        return MakeFolder(made);
    });
    return number == 0 ? parent : made;
}

// The name a bookmark's shortcut takes: its title made safe, else its URL made safe.
std::string ShortcutName(const BookmarkTree::Entry& entry) {
    std::string safe = SafeShortcutName(entry.title);
    return safe.empty() ? SafeShortcutName(entry.url) : safe;
}

bool PlaceShortcut(const std::string& folder, const BookmarkTree::Entry& entry,
                   FolderNames& names) {
    const std::string safe = ShortcutName(entry);
    return !safe.empty() && names.Place(folder, safe, [&](int n) {
        return WriteShortcut(folder, NumberedName(safe, n), entry.url, false, Flush::ByCaller);
    }) != 0;
}

void SyncFileSystem(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        syncfs(fd);
        close(fd);
    }
}

// Where an export to the chosen name goes: the name itself, or the file a symbolic link there
// leads to. Nothing when such a link leads nowhere.
std::optional<std::string> ExportTarget(const std::string& chosen) {
    struct stat info {};
    if (lstat(chosen.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
        return chosen;
    }
    std::error_code error;
    const std::filesystem::path target = std::filesystem::canonical(chosen, error);
    if (error) {
        return std::nullopt;
    }
    return target.string();
}

}  // namespace

std::string ImportFolderName(std::string_view source) {
    return "从 " + std::string(source) + " 导入";
}

ImportResult ImportBookmarks(const BookmarkTree& tree, const std::string& favoritesFolder,
                             const std::string& folderName, const ImportProgress& progress) {
    ImportResult result;
    if (!EnsureFavoritesFolder(favoritesFolder)) {
        return result;
    }
    FolderNames names;
    const std::string top = PlaceFolder(favoritesFolder, folderName, names);
    if (top == favoritesFolder) {
        return result;
    }
    result.folder = top;
    result.skipped = tree.SkippedCount();
    const std::vector<BookmarkTree::Entry>& entries = tree.Entries();
    std::vector<std::string> folders(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (progress && i % kProgressEvery == 0 && !progress(i, entries.size())) {
            result.cancelled = true;
            break;
        }
        const BookmarkTree::Entry& entry = entries[i];
        const std::string& parent =
            entry.parent == BookmarkTree::kTop ? top : folders[entry.parent];
        if (entry.isFolder) {
            folders[i] = PlaceFolder(parent, entry.title, names);
        } else if (PlaceShortcut(parent, entry, names)) {
            ++result.imported;
        } else {
            ++result.failed;
        }
    }
    SyncFileSystem(top);
    if (progress && !result.cancelled) {
        progress(entries.size(), entries.size());
    }
    return result;
}

std::optional<std::size_t> ExportFavorites(const std::string& favoritesFolder,
                                           const std::string& path) {
    const std::optional<std::string> target = ExportTarget(path);
    if (!target) {
        return std::nullopt;
    }
    const FavoriteMenu menu = BuildFavoriteMenuModel(favoritesFolder);
    // A personal file, never put over a link that took the name after it was chosen.
    const platform::WriteResult written = platform::WriteFileAtomically(
        *target, WriteBookmarksHtml(menu), 0600, platform::Replace::NotALink);
    if (written != platform::WriteResult::Written) {
        return std::nullopt;
    }
    return menu.favoriteUrls.size();
}

}  // namespace favorites
