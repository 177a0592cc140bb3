/*
 * Defines two toolbars as constant tables that pair a command with the index of its image in a
 * bitmap strip. The accessors return views of these tables, valid for the whole run.
 */
#include "res/Toolbars.h"

#include <array>

#include "res/ResourceIds.h"

namespace res {
namespace {

constexpr ToolbarEntry kSep{kSeparator, kNoImage};

// Image numbers are strip positions and may skip: ID_FAVORITES uses 12, straight after 8.
constexpr std::array kMainToolbar{
    ToolbarEntry{ID_GO_BACK, 0},
    ToolbarEntry{ID_GO_FORWARD, 1},
    kSep,
    ToolbarEntry{ID_STOP, 2},
    kSep,
    ToolbarEntry{ID_REFRESH, 3},
    kSep,
    ToolbarEntry{ID_GO_HOME, 4},
    ToolbarEntry{ID_GO_SEARCH, 5},
    kSep,
    ToolbarEntry{ID_VIEW_SOURCE, 6},
    kSep,
    ToolbarEntry{ID_PRINT_PAGE, 7},
    kSep,
    ToolbarEntry{ID_TEXT_SIZE, 8},
    kSep,
    ToolbarEntry{ID_FAVORITES, 12},
};
// Ten buttons and seven separators.
static_assert(kMainToolbar.size() == 17);

// Separators use up no image number: ID_SAVE_PAGE has 2 and ID_CUT, after the gap, 3.
constexpr std::array kMenuImagesToolbar{
    ToolbarEntry{ID_NEW_WINDOW, 0}, ToolbarEntry{ID_OPEN_URL, 1},
    ToolbarEntry{ID_SAVE_PAGE, 2},  kSep,
    ToolbarEntry{ID_CUT, 3},        ToolbarEntry{ID_COPY, 4},
    ToolbarEntry{ID_PASTE, 5},      kSep,
    ToolbarEntry{ID_FILE_PRINT, 6}, kSep,
    ToolbarEntry{ID_APP_ABOUT, 7},
};

}  // namespace

std::span<const ToolbarEntry> MainToolbar() {
    return kMainToolbar;
}

std::span<const ToolbarEntry> MenuImagesToolbar() {
    return kMenuImagesToolbar;
}

}  // namespace res
