/*
 * Turns the raw bytes of a document into UTF-8 text. A label is first taken from the bytes or the
 * content type, then mapped to a name iconv knows, and the bytes without their byte-order mark are
 * converted from it. Bytes with no label, labelled UTF-8 or of a charset iconv does not know skip
 * the conversion and are only repaired as UTF-8. The functions share no state.
 */
#include "browser/webkit/DocumentText.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>

#include "platform/UrlText.h"

namespace browser {
namespace {

constexpr std::size_t kMetaScanLength = 1024;
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool IsLabelChar(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == ':';
}

// The label after "charset" at position at: optional spaces, '=', spaces, a quote.
std::string LabelAfter(std::string_view text, std::size_t at) {
    // The caller must have found "charset" at this position. For charset="gbk" the seven letters,
    // the '=' and the quote are passed, and the label ends at the closing quote, which is no label
    // character.
    at += std::string_view("charset").size();
    const auto skipSpaces = [&] {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) {
            ++at;
        }
    };
    skipSpaces();
    if (at >= text.size() || text[at] != '=') {
        return {};
    }
    ++at;
    skipSpaces();
    if (at < text.size() && (text[at] == '"' || text[at] == '\'')) {
        ++at;
    }
    const auto begin = at;
    while (at < text.size() && IsLabelChar(static_cast<unsigned char>(text[at]))) {
        ++at;
    }
    return std::string(text.substr(begin, at - begin));
}

std::string CharsetOfMeta(std::string_view bytes) {
    const auto head = platform::AsciiLower(bytes.substr(0, kMetaScanLength));
    for (auto tag = head.find("<meta"); tag != std::string::npos;
         tag = head.find("<meta", tag + 1)) {
        // A tag cut off by the scan limit has no '>': find then gives npos, and the minimum ends
        // the tag at the end of the head.
        const auto end = std::min(head.find('>', tag), head.size());
        const std::string_view inside = std::string_view(head).substr(tag, end - tag);
        // Only the first "charset" of a tag is tried; without a label after it, the search goes on
        // with the next tag.
        if (const auto at = inside.find("charset"); at != std::string_view::npos) {
            if (auto label = LabelAfter(inside, at); !label.empty()) {
                return label;
            }
        }
    }
    return {};
}

// Labels pages use for a charset that a larger one decodes correctly (as browsers do).
std::string IconvName(const std::string& label) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 11> aliases = {{
        {"gb2312", "GB18030"},
        {"gbk", "GB18030"},
        {"x-gbk", "GB18030"},
        {"csgb2312", "GB18030"},
        {"gb_2312-80", "GB18030"},
        {"chinese", "GB18030"},
        {"iso-8859-1", "CP1252"},
        {"latin1", "CP1252"},
        {"us-ascii", "CP1252"},
        {"ascii", "CP1252"},
        {"utf8", "utf-8"},
    }};
    // The aliases are lower case, so the label must be too. Turning "utf8" into "utf-8" lets the
    // caller's comparison skip iconv; an unlisted label, or an empty one, comes back merely
    // lowered.
    const auto lower = platform::AsciiLower(label);
    for (const auto& [from, to] : aliases) {
        if (lower == from) {
            return std::string(to);
        }
    }
    return lower;
}

std::size_t BomLength(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        return 3;
    }
    return bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF") ? 2 : 0;
}

std::string ValidUtf8(std::string_view bytes) {
    g_autofree gchar* valid = g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size()));
    return valid;
}

// Decodes with iconv, replacing each byte that does not decode; false if the charset is unknown.
bool Decode(std::string_view bytes, const std::string& charset, std::string& out) {
    GIConv converter = g_iconv_open("UTF-8", charset.c_str());
    if (converter == reinterpret_cast<GIConv>(-1)) {
        return false;
    }
    std::array<char, 4096> buffer{};
    // iconv's interface wants a mutable pointer, though it only moves it along and leaves the
    // bytes alone.
    gchar* in = const_cast<gchar*>(bytes.data());
    gsize inLeft = bytes.size();
    while (inLeft > 0) {
        gchar* outPtr = buffer.data();
        gsize outLeft = buffer.size();
        const gsize result = g_iconv(converter, &in, &inLeft, &outPtr, &outLeft);
        // What was converted before an error is already in the buffer, so it is kept before the
        // result is looked at. A full buffer (E2BIG) just means another round with an emptied one.
        out.append(buffer.data(), buffer.size() - outLeft);
        if (result != static_cast<gsize>(-1) || errno == E2BIG) {
            continue;
        }
        // An invalid or cut-off sequence: one replacement, then go on after its first byte.
        out += kReplacement;
        // Dropping one byte guarantees progress. The UTF-16LE bytes 41 00 42 give "A", then one
        // replacement for the lone 42, and the loop ends.
        ++in;
        --inLeft;
    }
    g_iconv_close(converter);
    return true;
}

}  // namespace

std::string DeclaredCharset(std::string_view bytes, std::string_view contentType) {
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        return "utf-8";
    }
    if (bytes.starts_with("\xFF\xFE")) {
        return "utf-16le";
    }
    if (bytes.starts_with("\xFE\xFF")) {
        return "utf-16be";
    }
    const auto type = platform::AsciiLower(contentType);
    if (const auto at = type.find("charset"); at != std::string::npos) {
        if (auto label = LabelAfter(type, at); !label.empty()) {
            return label;
        }
    }
    return CharsetOfMeta(bytes);
}

std::string DocumentTextAsUtf8(std::string_view bytes, std::string_view contentType) {
    const auto charset = IconvName(DeclaredCharset(bytes, contentType));
    // The mark goes only after the charset was read from it; left in, it would be decoded as a
    // character of the text.
    bytes.remove_prefix(BomLength(bytes));
    if (charset.empty() || charset == "utf-8") {
        return ValidUtf8(bytes);
    }
    std::string text;
    if (!Decode(bytes, charset, text)) {
        return ValidUtf8(bytes);
    }
    return text;
}

}  // namespace browser
