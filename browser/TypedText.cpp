#include "browser/TypedText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "platform/UrlText.h"

namespace browser {
namespace {

bool IsUrlWithScheme(std::string_view text) {
    const auto scheme = platform::SchemeOf(text);
    if (scheme.empty()) {
        return false;
    }
    if (text.substr(scheme.size() + 1).starts_with("//")) {
        return true;
    }
    // Schemes written without "//".
    static constexpr std::array<std::string_view, 7> opaque = {
        "about", "data", "javascript", "mailto", "blob", "view-source", "tabrino"};
    const auto lower = platform::AsciiLower(scheme);
    return std::find(opaque.begin(), opaque.end(), lower) != opaque.end();
}

bool IsHostLabelChar(unsigned char c) {
    return std::isalnum(c) || c == '-' || c >= 0x80;
}

bool IsPort(std::string_view text) {
    return !text.empty() && text.size() <= 5 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// "example.org", "localhost:8080/x", "127.0.0.1/a.html", "[::1]:80": a host, maybe a port
// and a path, and no white space anywhere.
bool LooksLikeHost(std::string_view text) {
    if (std::any_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); })) {
        return false;
    }
    auto authority = text.substr(0, text.find_first_of("/?#"));
    if (authority.starts_with("[")) {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) {
            return false;
        }
        const auto rest = authority.substr(close + 1);
        return rest.empty() || (rest.front() == ':' && IsPort(rest.substr(1)));
    }
    const auto colon = authority.rfind(':');
    if (colon != std::string_view::npos) {
        if (!IsPort(authority.substr(colon + 1))) {
            return false;
        }
        authority = authority.substr(0, colon);
    }
    if (authority.empty()) {
        return false;
    }
    if (platform::AsciiLower(authority) == "localhost") {
        return true;
    }
    if (authority.find('.') == std::string_view::npos || authority.front() == '.' ||
        authority.back() == '.' || authority.find("..") != std::string_view::npos) {
        return false;
    }
    return std::all_of(authority.begin(), authority.end(),
                       [](unsigned char c) { return IsHostLabelChar(c) || c == '.'; });
}

}  // namespace

std::string SearchUrl(const std::string& searchPage, const std::string& words) {
    const auto encoded = platform::PercentEncode(words, false);
    const auto mark = searchPage.find("%s");
    if (mark == std::string::npos) {
        return searchPage + encoded;
    }
    return searchPage.substr(0, mark) + encoded + searchPage.substr(mark + 2);
}

std::string UrlForTypedText(const std::string& text, const TypedTextRules& rules) {
    const std::string trimmed(platform::TrimBlanks(text));
    if (trimmed.empty()) {
        return {};
    }
    if (IsUrlWithScheme(trimmed)) {
        return trimmed;
    }
    if (trimmed.front() == '/' && rules.pathExists && rules.pathExists(trimmed)) {
        return platform::FileUrlForPath(trimmed);
    }
    if (LooksLikeHost(trimmed)) {
        return "http://" + trimmed;
    }
    return SearchUrl(rules.searchPage, trimmed);
}

}  // namespace browser
