#pragma once

#include <functional>
#include <string>

namespace browser {

// Turns what a user typed into the URL to load, as a browser's address box does: a URL with
// a scheme stays as it is, a host name gets http://, an existing absolute path becomes a file
// URL, anything else is a search. Blank text gives an empty result (nothing to load).
struct TypedTextRules {
    std::string searchPage;  // "%s" marks where the encoded words go; appended when absent
    std::function<bool(const std::string& path)> pathExists;
};

std::string UrlForTypedText(const std::string& text, const TypedTextRules& rules);

std::string SearchUrl(const std::string& searchPage, const std::string& words);

}  // namespace browser
