#pragma once

#include <string>

// The main window's title: the page's text and the main title, or only the main title set
// off by dashes when the page title is not to be shown.
std::string ComposeWindowTitle(bool showTitle, const std::string& text,
                               const std::string& mainTitle);

// Width of the tab strip's status-bar pane for a frame of the given client width.
constexpr int TabPaneWidth(int frameWidth) {
    return 3 * frameWidth / 5;
}
