#pragma once

#include <string>

typedef struct _WebKitWebView WebKitWebView;

namespace browser {

// The view's back/forward list as the engine serialises it; empty when the view has shown
// nothing yet.
std::string SaveHistoryState(WebKitWebView* view);

// Gives view the back/forward list held in state and loads its current entry. False, with
// the view left as it was, when the engine cannot read the bytes or when an entry of the list
// is an address a restored page may not open (script, local files, inline data).
bool RestoreHistoryState(WebKitWebView* view, const std::string& state);

}  // namespace browser
