#pragma once

#include <functional>
#include <string>

#include "platform/SessionFile.h"

class CIEView;

// Opens a page with open() whose first load is url. The engine starts that load as the page's
// control is made, beside the pages of the same site where it may, and the page adopts it
// rather than loading its home page first. Null when open() made no page.
CIEView* OpenPageAt(const std::string& url, const std::function<CIEView*()>& open);

// The same for a page that comes back: with its back/forward list when it has one the engine
// takes, else at url as above.
CIEView* OpenPageWithHistory(const std::string& url, const std::string& history,
                             const std::function<CIEView*()>& open);

// A page that comes back but is loaded only when it is first shown: until then it keeps what
// was kept of it, its tab named by its title. Null when open() made no page.
CIEView* OpenPageWaiting(const platform::SessionPage& kept, const std::function<CIEView*()>& open);
