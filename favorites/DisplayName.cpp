/*
 * Prepares names for showing: one function makes them readable UTF-8 without direction controls,
 * the other shortens them by characters. Both step through the text one decoded character at a
 * time, so no character is split.
 */
#include "favorites/DisplayName.h"

#include "favorites/TextCodec.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <vector>

namespace favorites {
namespace {

constexpr std::string_view kEllipsis = "…";

// Characters that are invisible but change the order of text. After U+202E, for one, letters run
// right to left, so a name could read differently from what it is.
bool IsDirectionControl(char32_t code) {
    return code == 0x061C || code == 0x200E || code == 0x200F ||
           (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

// Where each character of valid UTF-8 text starts, and the text's end last.
std::vector<std::size_t> CharacterStarts(std::string_view text) {
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at < text.size();) {
        starts.push_back(at);
        // At least one byte is taken even when decoding gives length 0, or the loop would not end.
        at += std::max<std::size_t>(DecodeUtf8Char(text, at).length, 1);
    }
    starts.push_back(text.size());
    return starts;
}

}  // namespace

std::string DisplayName(std::string_view bytes) {
    // One invalid byte makes the whole name be read as GBK, not just that byte.
    const std::string text = platform::IsValidUtf8(bytes) ? std::string(bytes) : GbkToUtf8(bytes);
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const DecodedChar decoded = DecodeUtf8Char(text, at);
        const std::size_t length = std::max<std::size_t>(decoded.length, 1);
        if (!IsDirectionControl(decoded.code)) {
            shown.append(text, at, length);
        }
        at += length;
    }
    return shown;
}

std::string ShortenInMiddle(std::string_view text, std::size_t limit) {
    const std::vector<std::size_t> starts = CharacterStarts(text);
    const std::size_t count = starts.size() - 1;
    if (count <= limit || limit == 0) {
        return std::string(text);
    }
    // One character of the limit goes to the ellipsis, and an odd remainder favours the head.
    // "abcdefgh" with limit 4 keeps 3, head 2 and tail 1, giving "ab…h"; limit 1 leaves the
    // ellipsis alone.
    const std::size_t kept = limit - 1;
    const std::size_t head = kept - kept / 2;
    const std::size_t tail = kept / 2;
    return std::string(text.substr(0, starts[head])) + std::string(kEllipsis) +
           std::string(text.substr(starts[count - tail]));
}

}  // namespace favorites
