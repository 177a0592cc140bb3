#pragma once

#include <functional>
#include <string>

class CIEView;

// Opens a page with open() whose first load is url. The engine starts that load as the page's
// control is made, beside the pages of the same site where it may, and the page adopts it
// rather than loading its home page first. Null when open() made no page.
CIEView* OpenPageAt(const std::string& url, const std::function<CIEView*()>& open);
