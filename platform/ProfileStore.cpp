#include "platform/ProfileStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/RendezvousFd.h"
#include "platform/XdgDirs.h"

namespace platform {
namespace {

using rendezvous::UniqueFd;

// Far more than the program ever writes; a larger file is not a settings file.
constexpr std::size_t kMaxFileBytes = 1 << 20;
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr const char* kRecentFileSection = "Recent File List";

std::optional<std::string> ReadSmallRegularFile(const std::string& path) {
    // Non-blocking, so that a FIFO put in the file's place cannot stall the start.
    const UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat info {};
    if (!fd || fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    std::string bytes;
    char chunk[16384];
    while (bytes.size() <= kMaxFileBytes) {
        const ssize_t got = read(fd.Get(), chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return std::nullopt;
        }
        if (got == 0) {
            return bytes;
        }
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    return std::nullopt;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool IsPrintableUtf8(std::string_view line) {
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t') || byte == 0x7F) {
            return false;
        }
    }
    return line.empty() || !wxString::FromUTF8(line.data(), line.size()).empty();
}

// Index just past a name that ends at one of the stop characters; a backslash takes the next
// character literally. npos when a backslash ends the line.
std::size_t ScanName(std::string_view line, std::size_t from, std::string_view stops) {
    std::size_t at = from;
    while (at < line.size() && stops.find(line[at]) == std::string_view::npos) {
        if (line[at] == '\\') {
            if (++at == line.size()) {
                return std::string_view::npos;
            }
        }
        ++at;
    }
    return at;
}

// The parser trims blanks off a name before it takes the backslashes away, so a name of one
// escaped blank comes out empty.
bool IsEmptyName(std::string_view raw) {
    raw = TrimBlanks(raw);
    return raw.empty() || raw == "\\";
}

bool IsGroupHeader(std::string_view line) {
    const std::size_t close = ScanName(line, 1, "]");
    if (close == std::string_view::npos || close == line.size() ||
        IsEmptyName(line.substr(1, close - 1))) {
        return false;
    }
    const std::string_view rest = TrimBlanks(line.substr(close + 1));
    return rest.empty() || rest.front() == ';' || rest.front() == '#';
}

bool IsEntry(std::string_view line) {
    const std::size_t nameEnd = ScanName(line, 0, "= \t");
    if (nameEnd == std::string_view::npos || IsEmptyName(line.substr(0, nameEnd))) {
        return false;
    }
    const std::string_view rest = TrimBlanks(line.substr(nameEnd));
    return !rest.empty() && rest.front() == '=';
}

// The file parser keeps every line it is given, writes the ones it cannot read back out on
// saving, logs them and even asserts on some (an entry without a name), so only lines of its
// own shape reach it: blank lines, comments, group headers and entries.
bool IsWellFormedLine(std::string_view line) {
    if (!IsPrintableUtf8(line)) {
        return false;
    }
    const std::string_view text = TrimBlanks(line);
    if (text.empty() || text.front() == ';' || text.front() == '#') {
        return true;
    }
    return text.front() == '[' ? IsGroupHeader(text) : IsEntry(text);
}

std::string WellFormedLines(std::string_view bytes) {
    if (bytes.starts_with(kUtf8Bom)) {
        bytes.remove_prefix(kUtf8Bom.size());
    }
    std::string kept;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (IsWellFormedLine(line)) {
            kept.append(line).push_back('\n');
        }
    }
    return kept;
}

std::unique_ptr<wxFileConfig> LoadConfig(const std::string& path) {
    const wxLogNull quiet;
    const std::string text = WellFormedLines(ReadSmallRegularFile(path).value_or(""));
    wxMemoryInputStream stream(text.data(), text.size());
    auto config = std::make_unique<wxFileConfig>(stream, wxConvUTF8);
    // Values are the user's text: a "$HOME" in a path stays as written.
    config->SetExpandEnvVars(false);
    return config;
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
    return name.find('/') == std::string::npos &&
           (name.empty() || !wxString::FromUTF8(name).empty());
}

std::optional<wxString> KeyOf(const std::string& section, const std::string& value) {
    if (value.empty() || !ValidName(section) || !ValidName(value)) {
        return std::nullopt;
    }
    const std::string key = section.empty() ? "/" + value : "/" + section + "/" + value;
    return wxString::FromUTF8(key);
}

std::optional<int> ParseInt32(std::string_view text) {
    text = TrimBlanks(text);
    std::int32_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return number;
}

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A settings file kept as a link elsewhere (a dotfiles checkout) stays a link: the file it
// points at is the one replaced.
std::string ReplacementTarget(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_symlink(path, error)) {
        return path;
    }
    const std::filesystem::path target = std::filesystem::canonical(path, error);
    return error ? path : target.string();
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

void SyncDirectory(const std::string& dir) {
    const UniqueFd fd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd) {
        fsync(fd.Get());
    }
}

// Readers see either the old file or the new one, never a part of either.
bool ReplaceFileAtomically(const std::string& path, std::string_view bytes) {
    const std::string dir = DirectoryOf(path);
    if (!MakeDirs(dir, 0700)) {
        return false;
    }
    std::string temp = dir + "/." + path.substr(path.rfind('/') + 1) + ".XXXXXX";
    UniqueFd fd(mkostemp(temp.data(), O_CLOEXEC));
    if (!fd) {
        return false;
    }
    const bool written = WriteAll(fd.Get(), bytes) && fsync(fd.Get()) == 0;
    fd.Reset();
    if (!written || rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    SyncDirectory(dir);
    return true;
}

std::unique_ptr<ProfileStore>& ProcessStore() {
    static std::unique_ptr<ProfileStore> store;
    return store;
}

}  // namespace

ProfileStore::ProfileStore(std::string path) : path_(std::move(path)), config_(LoadConfig(path_)) {}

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
    std::unique_ptr<wxFileConfig> current = LoadConfig(path_);
    {
        const wxLogNull quiet;
        for (const Change& change : pending_) {
            change(*current);
        }
    }
    const std::optional<std::string> bytes = Serialize(*current);
    if (!bytes || !ReplaceFileAtomically(ReplacementTarget(path_), *bytes)) {
        return false;
    }
    config_ = std::move(current);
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
