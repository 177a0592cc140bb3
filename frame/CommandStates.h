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

// The text-size level (0 to 4) that a text-size command chooses, or nothing for other commands.
std::optional<int> TextSizeLevelOf(int command);
// The text-size command of a level 0..4, the inverse of TextSizeLevelOf.
int ZoomCommandForLevel(int level);

// The state of a menu item or button, or nothing for commands that are always enabled and
// show no mark.
std::optional<CommandUiState> CommandStateFor(int command, const FrameCommandContext& context);
