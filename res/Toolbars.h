#pragma once

#include <span>

namespace res {

struct ToolbarEntry {
    int command;  // kSeparator for a separator
    int image;    // index into the toolbar's image strip; kNoImage for a separator
};

constexpr int kSeparator = 0;
constexpr int kNoImage = -1;

// Toolbar 103, the main toolbar, left to right: 17 entries whose images are 22 x 20 pixels.
std::span<const ToolbarEntry> MainToolbar();

// Toolbar 128: the commands whose menu items show a 16 x 15 image, with separators; each
// command's image is its position among the commands.
std::span<const ToolbarEntry> MenuImagesToolbar();

}  // namespace res
