#pragma once

#include <string>
#include <string_view>

namespace platform {

// The small text rules every reader of URL text shares, plain C++ for every layer.

// ASCII letters in lower case; every other byte (UTF-8 included) as it is.
std::string AsciiLower(std::string_view text);

inline constexpr std::string_view kAsciiBlanks = " \t\n\v\f\r";
// The text without the blanks around it.
std::string_view TrimBlanks(std::string_view text, std::string_view blanks = kAsciiBlanks);

// The value of a hexadecimal digit in either case, or -1 for any other byte.
int HexDigitValue(char c);

// The scheme a URL text starts with ("http", "about"), as written; empty when the text does
// not start with one.
std::string_view SchemeOf(std::string_view text);

// Every byte but ASCII letters, digits and "-_.~" (and "/" when kept) as %XX.
std::string PercentEncode(std::string_view text, bool keepSlashes);

// "file://" and the absolute path, percent-encoded byte by byte.
std::string FileUrlForPath(std::string_view absolutePath);

}  // namespace platform
