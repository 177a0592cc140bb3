#pragma once

#include <string>
#include <string_view>

namespace favorites {

// Small text conversions shared by the favourites code; iconv does the code-page work.

struct DecodedChar {
    char32_t code = 0;
    std::size_t length = 0;  // 0 when the bytes at that place are not a valid UTF-8 character
};
DecodedChar DecodeUtf8Char(std::string_view text, std::size_t at);

// The GB18030 bytes of one character (1, 2 or 4 of them); empty for a surrogate or a value
// past Unicode.
std::string CodePointToGb18030(char32_t code);

// GBK text as UTF-8; a byte that does not start a GBK character becomes U+FFFD.
std::string GbkToUtf8(std::string_view bytes);

// The longest start of the text of at most `limit` bytes that ends between two characters: of
// UTF-8 when `utf8` is set, else of GBK, where a byte from 0x81 on leads a two-byte character.
std::string_view CutBetweenCharacters(std::string_view text, std::size_t limit, bool utf8);

}  // namespace favorites
