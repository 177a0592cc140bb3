#pragma once

#include <string>

namespace res {

// The built-in start page, UTF-8 HTML. Its search form still holds the placeholders
// {{SEARCH_ACTION}} (the form's target URL) and {{SEARCH_PARAM}} (the name of the field
// that carries the words), for the caller to fill from the search page setting.
std::string StartPageHtml();

}  // namespace res
