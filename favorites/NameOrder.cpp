#include "favorites/NameOrder.h"

#include "favorites/TextCodec.h"

#include <unordered_map>

namespace favorites {
namespace {

// Upper-case forms of the lower-case letters that GBK holds together with their upper case:
// Greek, Cyrillic, full-width Latin and the small Roman numerals.
char32_t UpperInGbk(char32_t c) {
    if ((c >= 0x03B1 && c <= 0x03C9 && c != 0x03C2) || (c >= 0x0430 && c <= 0x044F) ||
        (c >= 0xFF41 && c <= 0xFF5A)) {
        return c - 0x20;
    }
    if (c == 0x0451) {
        return 0x0401;
    }
    if (c >= 0x2170 && c <= 0x2179) {
        return c - 0x10;
    }
    return c;
}

// The value one non-ASCII character counts as: its GB18030 bytes, lead byte high.
char32_t Gb18030Value(char32_t c) {
    thread_local std::unordered_map<char32_t, char32_t> cache;
    if (const auto found = cache.find(c); found != cache.end()) {
        return found->second;
    }
    char32_t value = 0;
    for (const unsigned char byte : CodePointToGb18030(UpperInGbk(c))) {
        value = (value << 8) | byte;
    }
    cache.emplace(c, value);
    return value;
}

}  // namespace

NameKey MakeNameKey(std::string_view name) {
    NameKey key;
    key.reserve(name.size());
    for (std::size_t at = 0; at < name.size();) {
        const unsigned char byte = static_cast<unsigned char>(name[at]);
        if (byte < 0x80) {
            key.push_back(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
            ++at;
            continue;
        }
        const DecodedChar decoded = DecodeUtf8Char(name, at);
        if (decoded.length == 0) {
            key.push_back(byte);
            ++at;
            continue;
        }
        key.push_back(Gb18030Value(decoded.code));
        at += decoded.length;
    }
    return key;
}

int CompareNames(std::string_view a, std::string_view b) {
    return MakeNameKey(a).compare(MakeNameKey(b));
}

bool NameLess(std::string_view a, std::string_view b) {
    return CompareNames(a, b) < 0;
}

}  // namespace favorites
