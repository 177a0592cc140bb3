/*
 * Joins the strings without checks: "News" and "App" give "News - App".
 */
#include "frame/TitleRule.h"

std::string ComposeWindowTitle(bool showTitle, const std::string& text,
                               const std::string& mainTitle) {
    if (showTitle) {
        return text + " - " + mainTitle;
    }
    return " -- " + mainTitle + " -- ";
}
