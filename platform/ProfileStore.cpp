#include "platform/ProfileStore.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/FileOps.h"
#include "platform/ProfileStoreText.h"
#include "platform/UniqueFd.h"
#include "platform/UrlText.h"
#include "platform/Utf8.h"
#include "platform/XdgDirs.h"

namespace platform {
namespace {

// Far more than the program ever writes; a larger file is not a settings file.
constexpr std::size_t kMaxFileBytes = 1 << 20;
constexpr const char* kRecentFileSection = "Recent File List";
// A writer holds its temporary file from a moment after making it; one older than this that
// nobody holds was left by a writer that was killed.
constexpr std::time_t kStaleSeconds = 10;

enum class FileState {
    Missing,
    Sound,
    // Read, but some lines could not be and are left out.
    Damaged,
    // A file that cannot be read at all: no access, a read error, or too large.
    Unreadable,
    // A directory, pipe or device: nothing of ours, neither to read nor to replace.
    NotAFile,
};

struct FileBytes {
    FileState state = FileState::Missing;
    std::string bytes;
};

FileBytes ReadSmallRegularFile(const std::string& path) {
    FileRead file = ReadBounded(path, {kMaxFileBytes});
    switch (file.state) {
        case ReadState::Read:
            return {FileState::Sound, std::move(file.bytes)};
        case ReadState::Missing:
            return {FileState::Missing, {}};
        case ReadState::NotAFile:
            return {FileState::NotAFile, {}};
        case ReadState::TooLarge:
        case ReadState::Unreadable:
            break;
    }
    return {FileState::Unreadable, {}};
}

struct LoadedConfig {
    std::unique_ptr<wxFileConfig> config;
    FileState state = FileState::Missing;
};

LoadedConfig LoadConfig(const std::string& path) {
    const wxLogNull quiet;
    FileBytes file = ReadSmallRegularFile(path);
    const ProfileText text = NormalizeProfileText(file.bytes);
    if (file.state == FileState::Sound && text.damaged) {
        file.state = FileState::Damaged;
    }
    wxMemoryInputStream stream(text.text.data(), text.text.size());
    auto config = std::make_unique<wxFileConfig>(stream, wxConvUTF8);
    // Values are the user's text: a "$HOME" in a path stays as written.
    config->SetExpandEnvVars(false);
    return {std::move(config), file.state};
}

std::optional<std::string> Serialize(wxFileConfig& config) {
    const wxLogNull quiet;
    wxMemoryOutputStream stream;
    if (!config.Save(stream, wxConvUTF8)) {
        return std::nullopt;
    }
    std::string bytes(stream.GetLength(), '\0');
    stream.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

bool ValidName(const std::string& name) {
    return name.find('/') == std::string::npos && IsValidUtf8(name);
}

std::optional<wxString> KeyOf(const std::string& section, const std::string& value) {
    if (value.empty() || !ValidName(section) || !ValidName(value)) {
        return std::nullopt;
    }
    const std::string key = section.empty() ? "/" + value : "/" + section + "/" + value;
    return wxString::FromUTF8(key);
}

std::optional<int> ParseInt32(std::string_view text) {
    text = TrimBlanks(text, " \t");
    std::int32_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return number;
}

// Readers see either the old file or the new one, never a part of either.
bool ReplaceFileAtomically(const std::string& path, std::string_view bytes) {
    return MakeDirs(DirectoryOf(path), 0700) &&
           WriteFileAtomically(path, bytes, 0600) == WriteResult::Written;
}

// ".Tabrino.conf.XXXXXX" as the writer names its temporary file, and nothing else.
bool IsTemporaryName(std::string_view name, std::string_view base) {
    constexpr std::size_t kSuffix = 6;
    if (name.size() != base.size() + 2 + kSuffix || !name.starts_with('.') ||
        name.substr(1, base.size()) != base || name[base.size() + 1] != '.') {
        return false;
    }
    const std::string_view suffix = name.substr(name.size() - kSuffix);
    return std::all_of(suffix.begin(), suffix.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

// A temporary file of ours is stale when nobody holds it (its writer was killed) and it is
// old enough that no writer can be between making it and taking hold of it.
bool IsStale(const std::string& file) {
    const UniqueFd fd(open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat info {};
    if (!fd || fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid() ||
        std::time(nullptr) - info.st_mtime < kStaleSeconds) {
        return false;
    }
    return flock(fd.Get(), LOCK_EX | LOCK_NB) == 0;
}

void RemoveStaleTemporaries(const std::string& path) {
    const std::string dir = DirectoryOf(path);
    const std::string base = path.substr(path.rfind('/') + 1);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        const std::string name = entry.path().filename().string();
        if (IsTemporaryName(name, base) && IsStale(entry.path().string())) {
            unlink(entry.path().c_str());
        }
    }
}

std::unique_ptr<ProfileStore>& ProcessStore() {
    static std::unique_ptr<ProfileStore> store;
    return store;
}

}  // namespace

ProfileStore::ProfileStore(std::string path) : path_(std::move(path)) {
    RemoveStaleTemporaries(path_);
    config_ = LoadConfig(path_).config;
}

ProfileStore::~ProfileStore() = default;

std::string ProfileStore::DefaultPath() {
    return ProfileDir(ConfigHome()) + "/Tabrino.conf";
}

int ProfileStore::GetProfileInt(const std::string& section, const std::string& value,
                                int defaultValue) const {
    const std::string text = GetProfileString(section, value, {});
    return ParseInt32(text).value_or(defaultValue);
}

std::string ProfileStore::GetProfileString(const std::string& section, const std::string& value,
                                           const std::string& defaultValue) const {
    const std::optional<wxString> key = KeyOf(section, value);
    const wxLogNull quiet;
    wxString text;
    if (!key || !config_->Read(*key, &text)) {
        return defaultValue;
    }
    return text.utf8_string();
}

bool ProfileStore::WriteProfileInt(const std::string& section, const std::string& value,
                                   int number) {
    return WriteProfileString(section, value, std::to_string(number));
}

bool ProfileStore::WriteProfileString(const std::string& section, const std::string& value,
                                      const std::string& text) {
    const std::optional<wxString> key = KeyOf(section, value);
    const wxString converted = wxString::FromUTF8(text);
    if (!key || (converted.empty() && !text.empty())) {
        return false;
    }
    return Apply(
        [key = *key, converted](wxFileConfig& config) { return config.Write(key, converted); });
}

bool ProfileStore::DeleteSection(const std::string& section) {
    const std::optional<wxString> key = KeyOf("", section);
    if (!key || !config_->HasGroup(*key)) {
        return false;
    }
    return Apply([key = *key](wxFileConfig& config) { return config.DeleteGroup(key); });
}

bool ProfileStore::Apply(Change change) {
    const wxLogNull quiet;
    if (!change(*config_)) {
        return false;
    }
    pending_.push_back(std::move(change));
    return true;
}

bool ProfileStore::Flush() {
    if (pending_.empty()) {
        return true;
    }
    LoadedConfig current = LoadConfig(path_);
    if (current.state == FileState::NotAFile) {
        return false;
    }
    {
        const wxLogNull quiet;
        for (const Change& change : pending_) {
            change(*current.config);
        }
    }
    const std::optional<std::string> bytes = Serialize(*current.config);
    // What could not be read is the user's still: kept aside, never written over.
    const bool unread =
        current.state == FileState::Damaged || current.state == FileState::Unreadable;
    // A second name for it leaves no moment without a file at the path.
    if (!bytes || (unread && !SetAside(path_, "bad", std::time(nullptr), Aside::SecondName)) ||
        !ReplaceFileAtomically(path_, *bytes)) {
        return false;
    }
    config_ = std::move(current.config);
    pending_.clear();
    return true;
}

ProfileStore& Profile() {
    std::unique_ptr<ProfileStore>& store = ProcessStore();
    if (store == nullptr) {
        store = std::make_unique<ProfileStore>(ProfileStore::DefaultPath());
    }
    return *store;
}

void SetProfilePathForTesting(const std::string& path) {
    ProcessStore() = std::make_unique<ProfileStore>(path);
}

void ExitInstanceWrites(ProfileStore& store) {
    if (store.DeleteSection(kRecentFileSection)) {
        store.Flush();
    }
}

}  // namespace platform
