#include "browser/DownloadName.h"

#include <cstdint>

namespace browser {
namespace {

// An extension longer than this is more likely part of the name than a file type.
constexpr std::size_t kMaxExtensionBytes = 16;

// Length of the UTF-8 sequence starting at text[at], or 0 when it is not a valid one.
std::size_t SequenceLength(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    char32_t point = 0;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        point = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        point = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > text.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        point = (point << 6) | (next & 0x3F);
    }
    const bool overlong = (length == 3 && point < 0x800) || (length == 4 && point < 0x10000);
    const bool surrogate = point >= 0xD800 && point <= 0xDFFF;
    if (overlong || surrogate || point > 0x10FFFF) {
        return 0;
    }
    return length;
}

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
        const std::size_t length = SequenceLength(suggested, at);
        if (length == 0) {
            clean += '_';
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

std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" .");
    if (first == std::string_view::npos) {
        return {};
    }
    text.remove_prefix(first);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The longest prefix of at most bytes bytes that ends between characters (the text is
// valid UTF-8 here, so continuation bytes mark the inside of a character).
std::string_view CutAt(std::string_view text, std::size_t bytes) {
    if (text.size() <= bytes) {
        return text;
    }
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) {
        --bytes;
    }
    return text.substr(0, bytes);
}

// Where the extension (with its dot) starts, or npos for a name without one.
std::size_t ExtensionStart(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || name.size() - dot > kMaxExtensionBytes) {
        return std::string_view::npos;
    }
    return dot;
}

}  // namespace

std::string SafeDownloadName(std::string_view suggested) {
    const std::string clean = CleanCharacters(suggested);
    const std::string_view name = Trimmed(clean);
    if (name.empty()) {
        return kDefaultDownloadName;
    }
    const auto dot = ExtensionStart(name);
    if (dot == std::string_view::npos) {
        return std::string(CutAt(name, kMaxDownloadNameBytes));
    }
    const std::string_view extension = name.substr(dot);
    const std::string_view stem =
        CutAt(name.substr(0, dot), kMaxDownloadNameBytes - extension.size());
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
