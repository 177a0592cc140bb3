#include "frame/ShownAddress.h"

#include <idn2.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include "platform/UrlText.h"
#include "platform/Utf8.h"

namespace {

using Range = std::pair<char32_t, char32_t>;

// Characters kept as escapes: controls, blanks, invisible marks, marks that turn the text's
// direction, joiners, variation selectors, tags, characters of private use, noncharacters,
// the replacement character and padlocks.
constexpr auto kKeptEncoded = std::to_array<Range>({
    {0x0080, 0x00A0},   {0x00AD, 0x00AD},    {0x034F, 0x034F}, {0x061C, 0x061C}, {0x115F, 0x1160},
    {0x1680, 0x1680},   {0x17B4, 0x17B5},    {0x180B, 0x180F}, {0x2000, 0x200F}, {0x2028, 0x202F},
    {0x205F, 0x206F},   {0x3000, 0x3000},    {0x3164, 0x3164}, {0xD800, 0xF8FF}, {0xFDD0, 0xFDEF},
    {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},    {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFFF}, {0x1D173, 0x1D17A},
    {0x1F50F, 0x1F513}, {0xE0000, 0x10FFFF},
});

// The scripts a host name is shown in besides ASCII: Han, kana, Hangul and bopomofo, none of
// which has a letter that looks like a Latin one. The katakana middle dot passes for a dot.
constexpr auto kHostScripts = std::to_array<Range>({
    {0x3005, 0x3007},
    {0x3041, 0x309F},
    {0x30A1, 0x30FA},
    {0x30FC, 0x30FF},
    {0x3105, 0x312F},
    {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF},
    {0xAC00, 0xD7A3},
    {0xF900, 0xFAFF},
    {0x20000, 0x3134F},
});

bool InRanges(std::span<const Range> ranges, char32_t code) {
    return std::ranges::any_of(
        ranges, [code](const Range& range) { return code >= range.first && code <= range.second; });
}

char32_t CodePoint(std::string_view sequence) {
    static constexpr std::array<unsigned char, 5> kLeadBits = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t code = static_cast<unsigned char>(sequence[0]) & kLeadBits[sequence.size()];
    for (const char c : sequence.substr(1)) {
        code = (code << 6) | (static_cast<unsigned char>(c) & 0x3F);
    }
    return code;
}

// The bytes of the escapes text starts with ("%E4%B8%AD..."), as many as there are.
std::string EscapedBytes(std::string_view text, std::size_t most) {
    std::string bytes;
    while (bytes.size() < most && text.size() >= 3 && text[0] == '%') {
        const int high = platform::HexDigitValue(text[1]);
        const int low = platform::HexDigitValue(text[2]);
        if (high < 0 || low < 0) {
            break;
        }
        bytes.push_back(static_cast<char>(high * 16 + low));
        text.remove_prefix(3);
    }
    return bytes;
}

std::string DecodedPart(std::string_view text) {
    std::string out;
    while (!text.empty()) {
        // A character takes at most four bytes, each escaped in three.
        const std::string bytes = EscapedBytes(text, 4);
        const std::size_t length = platform::Utf8SequenceLength(bytes);
        if (length > 1 &&
            !InRanges(kKeptEncoded, CodePoint(std::string_view(bytes).substr(0, length)))) {
            out.append(bytes, 0, length);
            text.remove_prefix(3 * length);
            continue;
        }
        // An escape that spells no character of its own is kept whole.
        const std::size_t kept = bytes.empty() ? 1 : 3;
        out.append(text.substr(0, kept));
        text.remove_prefix(kept);
    }
    return out;
}

struct IdnFree {
    void operator()(char* text) const { idn2_free(text); }
};
using IdnText = std::unique_ptr<char, IdnFree>;

bool InHostScripts(std::string_view label) {
    while (!label.empty()) {
        const std::size_t length = platform::Utf8SequenceLength(label);
        if (length == 0) {
            return false;
        }
        if (length > 1 && !InRanges(kHostScripts, CodePoint(label.substr(0, length)))) {
            return false;
        }
        label.remove_prefix(length);
    }
    return true;
}

// A label in its own script, when it comes back to the same ASCII form from it.
std::optional<std::string> UnicodeLabel(const std::string& label) {
    char* unicode = nullptr;
    if (idn2_to_unicode_8z8z(label.c_str(), &unicode, 0) != IDN2_OK) {
        return std::nullopt;
    }
    const IdnText ownedUnicode(unicode);
    if (!InHostScripts(unicode)) {
        return std::nullopt;
    }
    char* ascii = nullptr;
    if (idn2_to_ascii_8z(unicode, &ascii, IDN2_NONTRANSITIONAL) != IDN2_OK) {
        return std::nullopt;
    }
    const IdnText ownedAscii(ascii);
    if (platform::AsciiLower(ascii) != platform::AsciiLower(label)) {
        return std::nullopt;
    }
    return std::string(unicode);
}

std::string ShownHost(std::string_view host) {
    std::string out;
    while (true) {
        const auto dot = host.find('.');
        const std::string label(host.substr(0, dot));
        const auto unicode =
            platform::AsciiLower(label).starts_with("xn--") ? UnicodeLabel(label) : std::nullopt;
        out += unicode ? *unicode : label;
        if (dot == std::string_view::npos) {
            return out;
        }
        out += '.';
        host.remove_prefix(dot + 1);
    }
}

// The authority with its host shown: user information and port stay as they are.
std::string ShownAuthority(std::string_view authority) {
    const auto at = authority.rfind('@');
    const std::size_t hostStart = at == std::string_view::npos ? 0 : at + 1;
    std::string_view host = authority.substr(hostStart);
    if (host.starts_with('[')) {
        return std::string(authority);
    }
    const auto colon = host.find(':');
    const std::string_view port = colon == std::string_view::npos ? "" : host.substr(colon);
    host = host.substr(0, colon);
    return std::string(authority.substr(0, hostStart)) + ShownHost(host) + std::string(port);
}

}  // namespace

std::string ShownAddress(std::string_view url) {
    const std::string_view scheme = platform::SchemeOf(url);
    // Addresses without an authority (about:, data:, mailto:) are shown as they are.
    if (scheme.empty() || !url.substr(scheme.size() + 1).starts_with("//")) {
        return std::string(url);
    }
    const std::size_t authorityStart = scheme.size() + 3;
    const std::size_t authorityEnd = std::min(url.find_first_of("/?#", authorityStart), url.size());
    return std::string(url.substr(0, authorityStart)) +
           ShownAuthority(url.substr(authorityStart, authorityEnd - authorityStart)) +
           DecodedPart(url.substr(authorityEnd));
}
