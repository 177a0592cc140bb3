#pragma once

#include <gtk/gtk.h>

namespace browser {

// The dialogs the engine draws over a page (a login box, a script's prompt) are widgets of the
// toolkit inside the view, where the window's own keys would pass them by. They keep the
// keyboard as a dialog of the toolkit does: it goes to the shown dialog's first field whenever
// the view is given it, and Tab and Shift+Tab move it round the dialog's fields.
void BindDialogFocus(GtkWidget* view);

// When the window's keyboard is in a dialog shown in the view, moves it to the next field
// (forward) or the one before, round from the last to the first; false, nothing moved,
// when it is not in such a dialog.
bool MoveInDialog(GtkWidget* view, bool forward);

}  // namespace browser
