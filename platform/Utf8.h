#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The length (1 to 4) of the well-formed UTF-8 sequence that text starts with, or 0 when it
// does not start with one: a stray continuation byte, a cut sequence, an overlong form, a
// surrogate or a code point past U+10FFFF.
std::size_t Utf8SequenceLength(std::string_view text);

// Whether the whole text is well-formed UTF-8 in the sense above.
bool IsValidUtf8(std::string_view text);

// The longest start of text of at most `limit` bytes that does not end inside a character:
// the cut steps back over the continuation bytes (10xxxxxx) that follow it.
std::string_view Utf8Prefix(std::string_view text, std::size_t limit);

// Appends the UTF-8 form of code; a value that is no Unicode scalar value (a surrogate, or one
// past U+10FFFF) becomes U+FFFD, so the result is always well-formed.
void AppendUtf8(std::string& out, char32_t code);

}  // namespace platform
