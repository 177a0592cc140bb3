#pragma once

#include <optional>

// What the frame's commands show depends only on this.
struct FrameCommandContext {
    bool backEnabled = false;
    bool forwardEnabled = false;
    int zoomCode = 21;
    bool toolbarVisible = true;
    bool statusBarVisible = true;
    bool addressBarVisible = true;
    bool showTitle = true;
    bool activeNewWindow = true;
    bool pageRegisteredAsBrowser = false;
};

struct CommandUiState {
    bool enabled = true;
    std::optional<bool> checked;  // unset: the item shows no tick or radio mark
};

// The state of a menu item or button, or nothing for commands that are always enabled and
// show no mark.
std::optional<CommandUiState> CommandStateFor(int command, const FrameCommandContext& context);
