#include "platform/RendezvousUrl.h"

#include <cctype>

#include "platform/Utf8.h"

namespace platform {

bool IsScriptUrl(std::string_view url) {
    constexpr std::string_view kScheme = "javascript:";
    std::size_t at = 0;
    while (at < url.size() && static_cast<unsigned char>(url[at]) <= 0x20) {
        ++at;
    }
    std::size_t matched = 0;
    for (; at < url.size() && matched < kScheme.size(); ++at) {
        const char c = url[at];
        if (c == '\t' || c == '\n' || c == '\r') {
            continue;
        }
        if (std::tolower(static_cast<unsigned char>(c)) != kScheme[matched]) {
            return false;
        }
        ++matched;
    }
    return matched == kScheme.size();
}

std::optional<std::string> UrlToOpen(std::string_view handedOver) {
    if (IsScriptUrl(handedOver)) {
        return std::nullopt;
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url;
    while (!handedOver.empty()) {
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
