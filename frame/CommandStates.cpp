/*
 * Works out how a menu item or button should look from its command and a FrameCommandContext,
 * keeping no state of its own. CommandStateFor tries the text-size commands first, through
 * TextSizeLevelOf, and then its switch. Other commands yield nullopt, so a new command that can be
 * disabled or ticked needs a case here.
 */
#include "frame/CommandStates.h"

#include "browser/TextSize.h"
#include "res/ResourceIds.h"

namespace {

CommandUiState Enabled(bool enabled) {
    return {enabled, std::nullopt};
}
CommandUiState Ticked(bool ticked) {
    return {true, ticked};
}

}  // namespace

std::optional<int> TextSizeLevelOf(int command) {
    switch (command) {
        case res::ID_ZOOM_LARGEST:
            return 4;
        case res::ID_ZOOM_LARGER:
            return 3;
        case res::ID_ZOOM_MEDIUM:
            return 2;
        case res::ID_ZOOM_SMALLER:
            return 1;
        case res::ID_ZOOM_SMALLEST:
            return 0;
        default:
            return std::nullopt;
    }
}

// Relies on the five IDs being consecutive with the largest size first: level 0 gives
// ID_ZOOM_SMALLEST itself, level 4 the ID four below it.
int ZoomCommandForLevel(int level) {
    // The commands run from largest to smallest.
    return res::ID_ZOOM_SMALLEST - level;
}

std::optional<CommandUiState> CommandStateFor(int command, const FrameCommandContext& context) {
    // Tests whether a level is present, not its value, so level 0 also enters here.
    if (const auto level = TextSizeLevelOf(command)) {
        return Ticked(context.zoomCode == browser::ZoomCodeForLevel(*level));
    }
    switch (command) {
        case res::ID_GO_BACK:
            return Enabled(context.backEnabled);
        case res::ID_GO_FORWARD:
            return Enabled(context.forwardEnabled);
        case res::ID_SET_DEFAULT_BROWSER:
            return Ticked(context.pageRegisteredAsBrowser);
        case res::ID_VIEW_TOOLBAR:
            return Ticked(context.toolbarVisible);
        case res::ID_VIEW_STATUS_BAR:
            return Ticked(context.statusBarVisible);
        case res::ID_VIEW_ADDRESS_BAR:
            return Ticked(context.addressBarVisible);
        case res::ID_VIEW_PAGE_TITLE:
            return Ticked(context.showTitle);
        case res::ID_ACTIVATE_NEW_WINDOW:
            return Ticked(context.activeNewWindow);
        // Commands without a handler.
        case res::ID_SAVE_PAGE:
        case res::ID_EDIT_UNDO:
        case res::ID_EDIT_CUT:
        case res::ID_EDIT_COPY:
        case res::ID_EDIT_PASTE:
            return Enabled(false);
        default:
            return std::nullopt;
    }
}
