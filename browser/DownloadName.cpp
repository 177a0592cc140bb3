/*
 * Turns a suggested file name into one fit for the download folder, and makes numbered variants of
 * a name. SafeDownloadName cleans the characters, trims the ends, then shortens the stem to the
 * byte limit while keeping the extension. Both entry points split the name with the same extension
 * rule.
 */
#include "browser/DownloadName.h"

#include <cstdint>

#include "platform/Utf8.h"

namespace browser {
namespace {

// An extension longer than this is more likely part of the name than a file type.
constexpr std::size_t kMaxExtensionBytes = 16;

// Expects one whole, non-empty UTF-8 character, as CleanCharacters passes it.
bool IsControl(std::string_view character) {
    const auto lead = static_cast<unsigned char>(character[0]);
    if (character.size() == 1) {
        return lead < 0x20 || lead == 0x7F;
    }
    // U+0080 to U+009F, the C1 controls.
    return character.size() == 2 && lead == 0xC2 && static_cast<unsigned char>(character[1]) < 0xA0;
}

// Valid UTF-8 without controls; separators and broken bytes become '_'.
std::string CleanCharacters(std::string_view suggested) {
    std::string clean;
    for (std::size_t at = 0; at < suggested.size();) {
        const std::size_t length = platform::Utf8SequenceLength(suggested.substr(at));
        if (length == 0) {
            clean += '_';
            // Skipping a single byte lets decoding pick up again at the next one, and keeps the
            // loop moving.
            ++at;
            continue;
        }
        const std::string_view character = suggested.substr(at, length);
        at += length;
        if (character == "/" || character == "\\") {
            clean += '_';
        } else if (!IsControl(character)) {
            clean += character;
        }
    }
    return clean;
}

// Leading dots go along with the blanks, so the result is neither a hidden file nor "..", while at
// the end only blanks go. A name of just dots and blanks comes back empty.
std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" .");
    if (first == std::string_view::npos) {
        return {};
    }
    text.remove_prefix(first);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Where the extension (with its dot) starts, or npos for a name without one.
std::size_t ExtensionStart(std::string_view name) {
    const auto dot = name.rfind('.');
    // A leading dot starts no extension, and the dot itself counts toward the limit, leaving 15
    // bytes after it.
    if (dot == std::string_view::npos || dot == 0 || name.size() - dot > kMaxExtensionBytes) {
        return std::string_view::npos;
    }
    return dot;
}

}  // namespace

std::string SafeDownloadName(std::string_view suggested) {
    // Needs to stay a named local: name, extension and stem are views into it.
    const std::string clean = CleanCharacters(suggested);
    const std::string_view name = Trimmed(clean);
    if (name.empty()) {
        return kDefaultDownloadName;
    }
    const auto dot = ExtensionStart(name);
    if (dot == std::string_view::npos) {
        return std::string(platform::Utf8Prefix(name, kMaxDownloadNameBytes));
    }
    const std::string_view extension = name.substr(dot);
    // The extension's bytes are set aside first, so a long name loses the end of its stem and
    // keeps its file type.
    const std::string_view stem =
        platform::Utf8Prefix(name.substr(0, dot), kMaxDownloadNameBytes - extension.size());
    return std::string(stem) + std::string(extension);
}

std::string NumberedName(const std::string& name, unsigned n) {
    if (n == 0) {
        return name;
    }
    const std::string number = " (" + std::to_string(n) + ")";
    const auto dot = ExtensionStart(name);
    if (dot == std::string::npos) {
        return name + number;
    }
    return name.substr(0, dot) + number + name.substr(dot);
}

}  // namespace browser
