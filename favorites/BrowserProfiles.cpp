/*
 * Finds browser profiles on disk and turns a chosen one, or an exported HTML file, into a bookmark
 * tree. The search joins fixed folder tables to the home and configuration folders, takes the
 * profiles from each browser's own list, and keeps one only if its bookmarks file exists. Reading
 * starts from the path the search stored and branches on the profile's kind. A failure during the
 * search just drops a candidate, while a failed read comes back as a message in `error`.
 */
#include "favorites/BrowserProfiles.h"

#include <array>
#include <filesystem>
#include <optional>

#include "favorites/BookmarkHtml.h"
#include "favorites/ChromiumBookmarks.h"
#include "favorites/FirefoxPlaces.h"
#include "platform/FileOps.h"
#include "platform/UrlText.h"

namespace favorites {
namespace {

// One place where a browser may keep its profiles. The same `browser` label may stand in several
// rows, as for Firefox, and `folder` is joined to a base with "/", so it starts without one.
struct Family {
    std::string_view browser;
    std::string_view folder;
};

// Relative to the home folder.
constexpr std::array<Family, 6> kFirefoxFamily{{
    {"Firefox", ".mozilla/firefox"},
    {"Firefox", "snap/firefox/common/.mozilla/firefox"},
    {"Firefox", ".var/app/org.mozilla.firefox/.mozilla/firefox"},
    {"LibreWolf", ".librewolf"},
    {"Waterfox", ".waterfox"},
    {"Floorp", ".floorp"},
}};

// Relative to the user's configuration folder.
constexpr std::array<Family, 5> kChromiumFamily{{
    {"Chromium", "chromium"},
    {"Google Chrome", "google-chrome"},
    {"Brave", "BraveSoftware/Brave-Browser"},
    {"Vivaldi", "vivaldi"},
    {"Microsoft Edge", "microsoft-edge"},
}};

// 4 MiB, for profiles.ini and "Local State"; a larger list is treated like one that cannot be
// read.
constexpr std::size_t kMaxListFileSize = 4u << 20;
// What a line of a profile list may carry around its text.
constexpr std::string_view kLineBlanks = " \t\r";

enum class FileStatus { Read, Missing, TooLarge };

// A regular file read whole, up to `limit` bytes.
FileStatus ReadFile(const std::string& path, std::size_t limit, std::string& bytes) {
    // `bytes` changes only when the whole file was read; on the other results it keeps what the
    // caller put there.
    platform::FileRead file = platform::ReadBounded(path, {limit});
    switch (file.state) {
        case platform::ReadState::Read:
            bytes = std::move(file.bytes);
            return FileStatus::Read;
        case platform::ReadState::TooLarge:
            return FileStatus::TooLarge;
        // The callers give one message for all three, so they are folded into Missing; only a file
        // that is too large is told apart.
        case platform::ReadState::Missing:
        case platform::ReadState::NotAFile:
        case platform::ReadState::Unreadable:
            break;
    }
    return FileStatus::Missing;
}

bool IsFile(const std::string& path) {
    std::error_code error;
    // The overload with an error code gives false on failure instead of throwing, so a path that
    // cannot be examined counts as no file.
    return std::filesystem::is_regular_file(path, error);
}

void AddFirefoxFamily(const std::string& home, std::vector<BrowserProfile>& found) {
    for (const Family& family : kFirefoxFamily) {
        const std::string base = home + "/" + std::string(family.folder);
        std::string ini;
        // No readable list at this place means no profiles from it, and the search goes on with
        // the next row.
        if (ReadFile(base + "/profiles.ini", kMaxListFileSize, ini) != FileStatus::Read) {
            continue;
        }
        for (const IniProfile& profile : ParseProfilesIni(ini)) {
            // With "Path=ab.default" and a relative profile, the folder is the base plus
            // "/ab.default"; otherwise the path is used as it stands.
            const std::string folder = profile.relative ? base + "/" + profile.path : profile.path;
            const std::string places = folder + "/places.sqlite";
            // A section without a Path leaves it empty, and the joined path would then name the
            // base folder itself, so such a profile is dropped here.
            if (!profile.path.empty() && IsFile(places)) {
                found.push_back({BrowserProfile::Kind::Firefox, std::string(family.browser),
                                 ValidUtf8(profile.name.empty() ? profile.path : profile.name),
                                 places});
            }
        }
    }
}

// The profile folders of a browser of the Chromium kind: those "Local State" names, else the
// usual folder names.
std::vector<std::pair<std::string, std::string>> ChromiumProfileFolders(const std::string& base) {
    std::string localState;
    std::vector<std::pair<std::string, std::string>> names;
    if (ReadFile(base + "/Local State", kMaxListFileSize, localState) == FileStatus::Read) {
        names = ReadChromiumProfileNames(localState);
    }
    // Reached when "Local State" is absent, too large, not the expected JSON or lists nothing.
    if (names.empty()) {
        std::error_code error;
        // A missing base folder sets `error` at once and the loop never runs. An error while
        // stepping ends it too, keeping the names found so far.
        for (std::filesystem::directory_iterator it(base, error), end; !error && it != end;
             it.increment(error)) {
            const std::string name = it->path().filename().string();
            // Without the list the folder name is all that is known, so it also serves as the
            // profile's shown name.
            if (name == "Default" || name.starts_with("Profile ")) {
                names.emplace_back(name, ValidUtf8(name));
            }
        }
    }
    return names;
}

void AddChromiumFamily(const std::string& configHome, std::vector<BrowserProfile>& found) {
    for (const Family& family : kChromiumFamily) {
        const std::string base = configHome + "/" + std::string(family.folder);
        for (const auto& [folder, name] : ChromiumProfileFolders(base)) {
            const std::string bookmarks = base + "/" + folder + "/Bookmarks";
            // The folder may be a key taken from "Local State", so one holding "/" or equal to
            // ".." is refused: it could point outside the browser's own folder.
            if (folder.find('/') == std::string::npos && folder != ".." && IsFile(bookmarks)) {
                found.push_back(
                    {BrowserProfile::Kind::Chromium, std::string(family.browser), name, bookmarks});
            }
        }
    }
}

}  // namespace

// Goes through the text line by line, with `inProfile` telling whether keys belong to the last
// profile added. "[Profile0]", "Name=Work", "Path=ab.default", "[General]" gives one profile, and
// keys after "[General]" are ignored until the next profile section.
std::vector<IniProfile> ParseProfilesIni(std::string_view text) {
    std::vector<IniProfile> profiles;
    bool inProfile = false;
    while (!text.empty()) {
        // A last line without a newline ends at the text's size; the second min below keeps the
        // removal within the text in that case.
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = platform::TrimBlanks(text.substr(0, end), kLineBlanks);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.starts_with('[')) {
            inProfile = line.starts_with("[Profile");
            if (inProfile) {
                profiles.emplace_back();
            }
            continue;
        }
        // Split at the first "=", so a value may itself contain that character.
        const std::size_t equals = line.find('=');
        if (!inProfile || equals == std::string_view::npos) {
            continue;
        }
        const std::string_view key = platform::TrimBlanks(line.substr(0, equals), kLineBlanks);
        const std::string_view value = platform::TrimBlanks(line.substr(equals + 1), kLineBlanks);
        if (key == "Name") {
            profiles.back().name = value;
        } else if (key == "Path") {
            profiles.back().path = value;
        } else if (key == "IsRelative") {
            // Only "0" makes the path absolute; a missing key leaves the default of true.
            profiles.back().relative = value != "0";
        }
    }
    return profiles;
}

std::vector<BrowserProfile> FindBrowserProfiles(const std::string& home,
                                                const std::string& configHome) {
    std::vector<BrowserProfile> found;
    // An empty base would turn the table's folders into paths from the root of the file system, so
    // that family is not searched.
    if (!home.empty()) {
        AddFirefoxFamily(home, found);
    }
    if (!configHome.empty()) {
        AddChromiumFamily(configHome, found);
    }
    return found;
}

BookmarkReading ReadBrowserProfile(const BrowserProfile& profile) {
    // This reader is given the path, not the bytes, so the size limit and the messages below
    // concern the Chromium kind alone.
    if (profile.kind == BrowserProfile::Kind::Firefox) {
        return ReadFirefoxPlaces(profile.bookmarks);
    }
    BookmarkReading reading;
    std::string json;
    switch (ReadFile(profile.bookmarks, kMaxBookmarkFileSize, json)) {
        case FileStatus::Read:
            return ReadChromiumBookmarks(json);
        case FileStatus::Missing:
            reading.error = "无法读取书签文件“" + profile.bookmarks + "”。";
            break;
        case FileStatus::TooLarge:
            reading.error = "书签文件“" + profile.bookmarks + "”太大，无法导入。";
            break;
    }
    return reading;
}

BookmarkReading ReadBookmarksFile(const std::string& path) {
    BookmarkReading reading;
    std::string html;
    switch (ReadFile(path, kMaxBookmarkFileSize, html)) {
        case FileStatus::Read:
            reading.tree = ReadBookmarksHtml(html);
            // Also true when the file held only separators, scripts or other skipped links; a file
            // with nothing but folders still has entries and passes.
            if (reading.tree.Entries().empty()) {
                reading.error = "“" + path + "”中没有书签。";
            }
            break;
        case FileStatus::Missing:
            reading.error = "无法读取文件“" + path + "”。";
            break;
        case FileStatus::TooLarge:
            reading.error = "文件“" + path + "”太大，无法导入。";
            break;
    }
    return reading;
}

}  // namespace favorites
