/*
 * Turns key presses into command ids by searching one of two constant tables. Both public queries
 * go through Lookup, which brings the modifiers and key into the form the rows use and takes the
 * first row equal in both. Neither table falls back on the other, so the caller chooses which to
 * ask and in what order.
 */
#include "res/Accelerators.h"

#include <algorithm>
#include <array>

#include "res/ResourceIds.h"

namespace res {
namespace {

// Letters have to be upper case, because NormalisedKey raises the pressed key and a lower-case row
// would not be found. Ctrl+C and Ctrl+Insert carry different ids, as do the two pairs for cut and
// paste, so a handler for one does not cover the other.
constexpr std::array kMainAccelerators{
    Accelerator{kModCtrl, 'A', ID_SELECT_ALL},
    Accelerator{kModCtrl, 'C', ID_COPY},
    Accelerator{kModCtrl, 'F', ID_EDIT_FIND},
    Accelerator{kModCtrl, 'N', ID_NEW_WINDOW},
    Accelerator{kModCtrl, 'O', ID_OPEN_URL},
    Accelerator{kModCtrl, 'S', ID_SAVE_AS},
    Accelerator{kModCtrl, 'V', ID_PASTE},
    Accelerator{kModCtrl, 'X', ID_CUT},
    Accelerator{kModCtrl, key::kF4, ID_CLOSE_PAGE},
    Accelerator{kModCtrl, key::kF8, ID_CLOSE_ALL_PAGES},
    Accelerator{kModCtrl | kModShift, 'T', ID_REOPEN_CLOSED_PAGE},
    Accelerator{kModAlt, key::kBack, ID_EDIT_UNDO},
    Accelerator{kModShift, key::kDelete, ID_EDIT_CUT},
    Accelerator{kModCtrl, key::kInsert, ID_EDIT_COPY},
    Accelerator{kModShift, key::kInsert, ID_EDIT_PASTE},
    Accelerator{kModNone, key::kF6, ID_NEXT_PANE},
    Accelerator{kModShift, key::kF6, ID_PREV_PANE},
};

// Alt+1 to Alt+7 count up from ID_SELECT_TAB_FIRST, so those ids have to stay consecutive. Alt+9
// has an id outside that count, ID_SELECT_LAST_TAB.
constexpr std::array kBrowserAccelerators{
    Accelerator{kModNone, key::kF5, ID_REFRESH},
    Accelerator{kModCtrl, 'R', ID_REFRESH},
    Accelerator{kModNone, key::kEscape, ID_STOP},
    Accelerator{kModAlt, key::kLeft, ID_GO_BACK},
    Accelerator{kModAlt, key::kRight, ID_GO_FORWARD},
    Accelerator{kModAlt, key::kHome, ID_GO_HOME},
    Accelerator{kModCtrl, 'L', ID_FOCUS_ADDRESS},
    Accelerator{kModAlt, 'D', ID_FOCUS_ADDRESS},
    Accelerator{kModCtrl, 'T', ID_NEW_WINDOW},
    Accelerator{kModCtrl, 'W', ID_CLOSE_PAGE},
    Accelerator{kModCtrl, key::kTab, ID_NEXT_TAB},
    Accelerator{kModCtrl | kModShift, key::kTab, ID_PREV_TAB},
    Accelerator{kModCtrl, key::kPageDown, ID_NEXT_TAB},
    Accelerator{kModCtrl, key::kPageUp, ID_PREV_TAB},
    Accelerator{kModAlt, '1', ID_SELECT_TAB_FIRST},
    Accelerator{kModAlt, '2', ID_SELECT_TAB_FIRST + 1},
    Accelerator{kModAlt, '3', ID_SELECT_TAB_FIRST + 2},
    Accelerator{kModAlt, '4', ID_SELECT_TAB_FIRST + 3},
    Accelerator{kModAlt, '5', ID_SELECT_TAB_FIRST + 4},
    Accelerator{kModAlt, '6', ID_SELECT_TAB_FIRST + 5},
    Accelerator{kModAlt, '7', ID_SELECT_TAB_FIRST + 6},
    Accelerator{kModAlt, '8', ID_SELECT_TAB_LAST},
    Accelerator{kModAlt, '9', ID_SELECT_LAST_TAB},
    // Plus is shifted on many layouts, and its unshifted key carries "=".
    Accelerator{kModCtrl, '+', ID_ZOOM_IN},
    Accelerator{kModCtrl | kModShift, '+', ID_ZOOM_IN},
    Accelerator{kModCtrl, '=', ID_ZOOM_IN},
    Accelerator{kModCtrl, key::kNumpadAdd, ID_ZOOM_IN},
    Accelerator{kModCtrl, '-', ID_ZOOM_OUT},
    Accelerator{kModCtrl, key::kNumpadSubtract, ID_ZOOM_OUT},
    Accelerator{kModCtrl, '0', ID_ZOOM_MEDIUM},
    Accelerator{kModCtrl, 'P', ID_PRINT_PAGE},
    Accelerator{kModCtrl, 'D', ID_ADD_FAVORITE},
    Accelerator{kModNone, key::kF3, ID_FIND_NEXT},
    Accelerator{kModShift, key::kF3, ID_FIND_PREVIOUS},
    Accelerator{kModCtrl, 'U', ID_VIEW_SOURCE},
    Accelerator{kModCtrl, 'J', ID_DOWNLOADS},
    Accelerator{kModNone, key::kF11, ID_FULL_SCREEN},
    Accelerator{kModCtrl, 'Q', ID_APP_EXIT},
    Accelerator{kModCtrl, 'H', ID_VIEW_HISTORY},
};

// Other state bits a caller passes along are dropped before the comparison, so they cannot make a
// shortcut miss.
constexpr int kModifierMask = kModAlt | kModCtrl | kModShift;

// Shift is not inferred from the letter's case: 't' and 'T' both become 'T', and the modifiers
// alone tell Ctrl+T from Ctrl+Shift+T.
int NormalisedKey(int keyCode) {
    if (keyCode >= 'a' && keyCode <= 'z') {
        return keyCode - 'a' + 'A';
    }
    switch (keyCode) {
        // The keypad's Insert and Delete share the rows of the main keys. Its plus and minus are
        // not folded and have rows of their own in the browser table.
        case key::kNumpadInsert:
            return key::kInsert;
        case key::kNumpadDelete:
            return key::kDelete;
        default:
            return keyCode;
    }
}

std::optional<int> Lookup(std::span<const Accelerator> table, int modifiers, int keyCode) {
    const int wantedModifiers = modifiers & kModifierMask;
    const int wantedKey = NormalisedKey(keyCode);
    const auto entry = std::ranges::find_if(table, [&](const Accelerator& accelerator) {
        // The modifiers have to be equal, not merely included: Ctrl+Shift+A does not find the row
        // for Ctrl+A.
        return accelerator.modifiers == wantedModifiers && accelerator.keyCode == wantedKey;
    });
    if (entry == table.end()) {
        return std::nullopt;
    }
    return entry->command;
}

}  // namespace

// The span points at a constant of static storage, so it stays valid as long as the program runs.
std::span<const Accelerator> MainAccelerators() {
    return kMainAccelerators;
}

std::span<const Accelerator> BrowserAccelerators() {
    return kBrowserAccelerators;
}

std::optional<int> CommandForKey(int modifiers, int keyCode) {
    return Lookup(kMainAccelerators, modifiers, keyCode);
}

// Ctrl with 't' gives ID_NEW_WINDOW here, while Ctrl+Shift with 't' gives nothing, as its row is
// in the main table.
std::optional<int> BrowserCommandForKey(int modifiers, int keyCode) {
    return Lookup(kBrowserAccelerators, modifiers, keyCode);
}

}  // namespace res
