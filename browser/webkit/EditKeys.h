#pragma once

#include <webkit2/webkit2.h>

namespace browser {

// Undo and redo in the page's own editing: Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo. The
// engine binds none of them itself; it hands back to the view each key the page did not use,
// so a page that takes one of these keys for itself keeps it. The keys reach the view only
// while it has the focus, so the address box keeps its own. A key the page is given back after
// the view lost the focus no longer costs the page the next key typed into it.
void BindEditKeys(WebKitWebView* view);

}  // namespace browser
