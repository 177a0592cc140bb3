#pragma once

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dialog.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

namespace favorites::test {

inline void Click(wxWindow* dialog, int id) {
    auto* const button = wxDynamicCast(dialog->FindWindow(id), wxButton);
    ASSERT_NE(button, nullptr) << id;
    ASSERT_TRUE(button->IsEnabled()) << id;
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}

// Shows the dialog modally and runs the steps inside its loop; the steps end it.
inline int RunModal(wxDialog& dialog, std::function<void()> steps) {
    dialog.CallAfter([steps = std::move(steps)] { steps(); });
    return dialog.ShowModal();
}

inline std::string Contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Every path under a folder, relative to it.
inline std::set<std::string> Tree(const std::string& root) {
    std::set<std::string> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        paths.insert(std::filesystem::relative(entry.path(), root).string());
    }
    return paths;
}

}  // namespace favorites::test
