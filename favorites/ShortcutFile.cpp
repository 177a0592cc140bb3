#include "favorites/ShortcutFile.h"

#include "favorites/TextCodec.h"
#include "platform/FileOps.h"
#include "platform/PathOpen.h"
#include "platform/UrlText.h"
#include "platform/Utf8.h"

#include <fcntl.h>

#include <algorithm>

namespace favorites {
namespace {

constexpr std::size_t kKeyedValueLimit = 2047;
constexpr std::string_view kBlanks = " \t";

std::string_view Trim(std::string_view text) {
    return platform::TrimBlanks(text, kBlanks);
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// Cuts off the next line; lines end at CR, LF or CR LF.
std::string_view NextLine(std::string_view& rest) {
    const std::size_t end = rest.find_first_of("\r\n");
    const std::string_view line = rest.substr(0, end);
    if (end == std::string_view::npos) {
        rest = {};
    } else {
        rest.remove_prefix(end + (rest.compare(end, 2, "\r\n") == 0 ? 2 : 1));
    }
    return line;
}

std::string_view StripEnclosingQuotes(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// The reading rules follow the platform's initialisation-file reader: a UTF-8 byte-order mark
// at the start is skipped; lines end at CR, LF or CR LF; a section starts at a line whose first
// non-blank is "[" and is named by what stands up to "]", blanks trimmed; names of sections and
// keys match without regard to ASCII case; key and value are trimmed of spaces and tabs around
// them; one pair of matching enclosing single or double quotes is dropped from the value; when a
// section or a key occurs more than once, the first occurrence counts.
std::optional<std::string_view> FindKeyedValue(std::string_view bytes, std::string_view section,
                                               std::string_view key) {
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (bytes.starts_with(kBom)) {
        bytes.remove_prefix(kBom.size());
    }
    bool inSection = false;
    bool sectionSeen = false;
    while (!bytes.empty()) {
        const std::string_view line = Trim(NextLine(bytes));
        if (line.starts_with('[')) {
            if (inSection) {
                return std::nullopt;
            }
            const std::size_t close = line.find(']');
            const std::string_view name =
                Trim(line.substr(1, close == line.npos ? line.npos : close - 1));
            inSection = !sectionSeen && EqualsIgnoringAsciiCase(name, section);
            sectionSeen = sectionSeen || inSection;
            continue;
        }
        const std::size_t equals = line.find('=');
        if (inSection && equals != std::string_view::npos &&
            EqualsIgnoringAsciiCase(Trim(line.substr(0, equals)), key)) {
            return StripEnclosingQuotes(Trim(line.substr(equals + 1)));
        }
    }
    return std::nullopt;
}

}  // namespace

std::string DecodeShortcutBytes(std::string_view bytes) {
    if (platform::IsValidUtf8(bytes)) {
        return std::string(bytes);
    }
    return GbkToUtf8(bytes);
}

std::string ParseShortcutKeyed(std::string_view bytes) {
    const std::optional<std::string_view> value = FindKeyedValue(bytes, "InternetShortcut", "URL");
    if (!value) {
        return {};
    }
    // The whole value tells its encoding: a character split by the cut must not make valid
    // UTF-8 look like GBK.
    const bool utf8 = platform::IsValidUtf8(*value);
    const std::string_view cut = CutBetweenCharacters(*value, kKeyedValueLimit, utf8);
    return utf8 ? std::string(cut) : GbkToUtf8(cut);
}

std::optional<std::string> ParseShortcutText(std::string_view bytes) {
    constexpr std::string_view kMark = "URL=";
    const std::size_t mark = bytes.find(kMark);
    if (mark == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view rest = bytes.substr(mark + kMark.size());
    return DecodeShortcutBytes(rest.substr(0, rest.find("Modified")));
}

std::optional<std::string> ReadShortcutPrefix(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ReadShortcutPrefixAt(AT_FDCWD, path.c_str());
    }
    // Opened from its folder, which is reached however deep it lies.
    const platform::UniqueFd folder =
        platform::OpenPath(slash == 0 ? "/" : path.substr(0, slash), O_PATH | O_DIRECTORY);
    if (!folder) {
        return std::nullopt;
    }
    return ReadShortcutPrefixAt(folder.Get(), path.c_str() + slash + 1);
}

std::optional<std::string> ReadShortcutPrefixAt(int folderFd, const char* name) {
    platform::FileRead file =
        platform::ReadBoundedAt(folderFd, name, {.bytes = kShortcutReadLimit, .cutAtLimit = true});
    if (file.state != platform::ReadState::Read) {
        return std::nullopt;
    }
    return std::move(file.bytes);
}

std::string ReadShortcutKeyed(const std::string& path) {
    const std::optional<std::string> bytes = ReadShortcutPrefix(path);
    return bytes ? ParseShortcutKeyed(*bytes) : std::string();
}

TextReading ReadShortcutText(const std::string& path) {
    const std::optional<std::string> bytes = ReadShortcutPrefix(path);
    if (!bytes) {
        return {ReadStatus::Unreadable, {}};
    }
    std::optional<std::string> url = ParseShortcutText(*bytes);
    if (!url) {
        return {ReadStatus::NoUrl, {}};
    }
    return {ReadStatus::Ok, std::move(*url)};
}

}  // namespace favorites
