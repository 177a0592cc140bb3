/*
 * Works on URL text byte by byte with plain ASCII comparisons, so the locale does not change a
 * result and UTF-8 bytes do not pass for letters. Nothing here keeps state. TrimBlanks and
 * SchemeOf return views into the caller's text, which has to outlive them.
 */
#include "platform/UrlText.h"

#include <algorithm>

namespace platform {
namespace {

bool IsAsciiAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsSchemeChar(char c) {
    return IsAsciiAlpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

}  // namespace

std::string AsciiLower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return out;
}

std::string_view TrimBlanks(std::string_view text, std::string_view blanks) {
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    // A first non-blank exists here, so a last one does too and the length is at least 1: "  ab "
    // has first 2 and last 3, which gives length 2.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string_view SchemeOf(std::string_view text) {
    const auto colon = text.find(':');
    // The form alone decides: "1a:b" and ":b" have no scheme, while "localhost:80" yields
    // "localhost".
    if (colon == std::string_view::npos || colon == 0 || !IsAsciiAlpha(text.front())) {
        return {};
    }
    const auto scheme = text.substr(0, colon);
    return std::all_of(scheme.begin(), scheme.end(), IsSchemeChar) ? scheme : std::string_view{};
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::string PercentEncode(std::string_view text, bool keepSlashes) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char byte : text) {
        // Where char is signed, a byte such as 0xE9 is negative; the unsigned copy keeps both
        // table indexes within 0 to 15 (14 and 9, giving "%E9").
        const auto c = static_cast<unsigned char>(byte);
        if ((c >= '0' && c <= '9') || IsAsciiAlpha(byte) || c == '-' || c == '_' || c == '.' ||
            c == '~' || (keepSlashes && c == '/')) {
            out += byte;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

std::string FileUrlForPath(std::string_view absolutePath) {
    return "file://" + PercentEncode(absolutePath, true);
}

}  // namespace platform
