#pragma once

#include <string>
#include <string_view>

namespace browser {

// The charset a document's bytes are in: a byte-order mark, else the charset of its
// Content-Type header, else one a <meta> in its first 1024 bytes declares; empty if none.
std::string DeclaredCharset(std::string_view bytes, std::string_view contentType);

// A document's bytes as UTF-8 text: decoded from the declared charset, else read as UTF-8.
// Bytes that do not decode become U+FFFD, so the result is always valid UTF-8.
std::string DocumentTextAsUtf8(std::string_view bytes, std::string_view contentType);

}  // namespace browser
