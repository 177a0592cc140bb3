#pragma once

#include <string>

namespace browser {

inline constexpr const char* kStartPageUrl = "tabrino://start/";
// The start page's form goes here when the search page is not of the plain "base?name=%s"
// form; the program turns such a request into the search page's address.
inline constexpr const char* kSearchRelayUrl = "tabrino://search/";
inline constexpr const char* kSearchRelayParam = "q";

struct SearchForm {
    std::string action;
    std::string param;
};

SearchForm SearchFormFor(const std::string& searchPage);

// The search page's address for a request to the relay, "" for any other URL.
std::string SearchUrlForRelay(const std::string& url, const std::string& searchPage);

// The built-in start page with its search form aimed at the search page.
std::string StartPageHtml(const std::string& searchPage);

bool IsStartPageUrl(const std::string& url);

}  // namespace browser
