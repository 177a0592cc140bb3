/*
 * Refuses javascript URLs and makes the rest well-formed UTF-8; UrlToOpen runs the script check on
 * the text as it arrived, before a byte is escaped.
 */
#include "platform/RendezvousUrl.h"

#include "platform/UrlText.h"
#include "platform/Utf8.h"

namespace platform {

bool IsScriptUrl(std::string_view url) {
    // As a browser reads a URL: leading controls and spaces go, tabs and line breaks anywhere.
    std::string text;
    for (const char c : url) {
        if (c != '\t' && c != '\n' && c != '\r' &&
            (!text.empty() || static_cast<unsigned char>(c) > 0x20)) {
            text += c;
        }
    }
    return AsciiLower(SchemeOf(text)) == "javascript";
}

std::optional<std::string> UrlToOpen(std::string_view handedOver) {
    if (IsScriptUrl(handedOver)) {
        return std::nullopt;
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url;
    while (!handedOver.empty()) {
        // A length of zero means no well-formed sequence starts here: one byte is escaped and the
        // scan resumes at the next. A lone 0xE9 gives high digit 14 and low digit 9, so "%E9".
        const std::size_t length = Utf8SequenceLength(handedOver);
        if (length > 0) {
            url.append(handedOver.substr(0, length));
            handedOver.remove_prefix(length);
            continue;
        }
        const auto byte = static_cast<unsigned char>(handedOver.front());
        url += '%';
        url += kHex[byte >> 4];
        url += kHex[byte & 0xF];
        handedOver.remove_prefix(1);
    }
    return url;
}

}  // namespace platform
