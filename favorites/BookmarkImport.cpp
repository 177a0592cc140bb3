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
#include "favorites/TextCodec.h"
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

// The names a title is tried under: as a person reads it, then in the form a disk formatted
// for Windows takes, should the file system refuse the first.
std::vector<std::string> NameChoices(std::string_view title) {
    std::vector<std::string> choices{ImportedName(title)};
    if (std::string safe = SafeShortcutName(title); safe != choices.front()) {
        choices.push_back(std::move(safe));
    }
    std::erase(choices, std::string());
    return choices;
}

// The folder made for `title` inside `parent`, or `parent` when none can be made there.
std::string PlaceFolder(const std::string& parent, std::string_view title, FolderNames& names) {
    if (parent.size() > kMaxFolderPath) {
        return parent;
    }
    std::vector<std::string> choices = NameChoices(title);
    if (choices.empty()) {
        choices.emplace_back("_");
    }
    for (const std::string& name : choices) {
        std::string made;
        // A "/" cannot stand in a name, so folders and shortcuts keep their numbers apart.
        const int number = names.Place(parent, name + "/", [&](int n) {
            made = parent + "/" + NumberedName(name, n);
            return MakeFolder(made);
        });
        if (number != 0) {
            return made;
        }
    }
    return parent;
}

// A bookmark's shortcut is named by its title, else by its URL.
bool PlaceShortcut(const std::string& folder, const BookmarkTree::Entry& entry,
                   FolderNames& names) {
    std::vector<std::string> choices = NameChoices(entry.title);
    if (choices.empty()) {
        choices = NameChoices(entry.url);
    }
    return std::ranges::any_of(choices, [&](const std::string& name) {
        return names.Place(folder, name, [&](int n) {
            return WriteShortcut(folder, NumberedName(name, n), entry.url, false, Flush::ByCaller);
        }) != 0;
    });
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

std::string ImportedName(std::string_view title) {
    constexpr std::size_t kNameLimit = 255 - 4 - 1;  // a file name's bytes, less ".url"
    std::string name;
    bool leading = true;  // nothing but blanks and dots so far
    for (std::size_t at = 0; at < title.size();) {
        const DecodedChar decoded = DecodeUtf8Char(title, at);
        const std::size_t length = std::max<std::size_t>(decoded.length, 1);
        const char32_t code = decoded.code;
        if (code == '/') {
            name += "／";
        } else if (code == '.' && leading) {
            name += "．";
        } else if (code >= 0x20 && !(code >= 0x7F && code <= 0x9F)) {
            name.append(title.substr(at, length));
        }
        leading = leading && (code == '.' || code == ' ' || code < 0x20);
        at += length;
    }
    const std::string_view cut = CutBetweenCharacters(name, kNameLimit, true);
    const std::size_t first = cut.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(cut.substr(first, cut.find_last_not_of(' ') - first + 1));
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
    result.leftOut = tree.LeftOutCount();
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
    const FavoriteMenu menu = BuildFavoriteMenuModel(favoritesFolder, kNoLevelLimit);
    // A personal file, never put over a link that took the name after it was chosen.
    const platform::WriteResult written = platform::WriteFileAtomically(
        *target, WriteBookmarksHtml(menu), 0600, platform::Replace::NotALink);
    if (written != platform::WriteResult::Written) {
        return std::nullopt;
    }
    return menu.favoriteUrls.size();
}

}  // namespace favorites
