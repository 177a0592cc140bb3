/*
 * Supplies the favourites tests with files to show and with readable views of the resulting tree.
 * TempFolder makes a uniquely named folder and removes it with everything in it, while the helpers
 * below it look up items or write the whole tree out as one string to compare.
 */
#include "tests/ui/favorites/FavoritesFixture.h"

#include <stdlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "favorites/FolderTreeCtrl.h"
#include "tests/support/common/WxTestEnvironment.h"

namespace favtest {

TempFolder::TempFolder() {
    // mkdtemp writes the final name over the X characters, so it needs a buffer of its own that it
    // can change.
    std::string pattern = testsupport::WxTestEnvironment::HomeDir() + "/favorites-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) {
        path = pattern;
    }
    EXPECT_FALSE(path.empty()) << "cannot make a temporary folder";
}

TempFolder::~TempFolder() {
    // With an error code remove_all reports failure there instead of throwing, which a destructor
    // must not do.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

// "Favorites/" makes just a folder and ignores the content, while "Favorites/A/b.url" makes both
// folders and then the file. An existing file is overwritten.
void TempFolder::Make(const std::string& relative, const std::string& content) const {
    const std::filesystem::path target = path + "/" + relative;
    if (relative.ends_with('/')) {
        std::filesystem::create_directories(target);
        return;
    }
    std::filesystem::create_directories(target.parent_path());
    // The unnamed stream is closed at the end of the statement, so the content is written out
    // before the method returns.
    std::ofstream(target, std::ios::binary) << content;
}

// The target is stored as given, so a relative one counts from the link's own folder: "../B" in
// A/toB leads to the B beside A.
void TempFolder::Link(const std::string& relative, const std::string& target) const {
    std::filesystem::create_symlink(target, path + "/" + relative);
}

// Takes a folder with all its content as well as a file. A missing name is no error, and a link
// goes without its target.
void TempFolder::Remove(const std::string& relative) const {
    std::filesystem::remove_all(path + "/" + relative);
}

std::string Shortcut(const std::string& url) {
    return "[InternetShortcut]\r\nURL=" + url + "\r\n";
}

std::vector<std::string> ChildTexts(const CFolderTreeCtrl& tree, const wxTreeItemId& parent) {
    std::vector<std::string> texts;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree.GetFirstChild(parent, cookie); child.IsOk();
         child = tree.GetNextChild(parent, cookie)) {
        texts.push_back(tree.GetItemText(child).utf8_string());
    }
    return texts;
}

// Gives the first match when several children share the text.
wxTreeItemId ChildByText(const CFolderTreeCtrl& tree, const wxTreeItemId& parent,
                         const std::string& text) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree.GetFirstChild(parent, cookie); child.IsOk();
         child = tree.GetNextChild(parent, cookie)) {
        if (tree.GetItemText(child).utf8_string() == text) {
            return child;
        }
    }
    ADD_FAILURE() << "no item " << text;
    return {};
}

namespace {

// Writes each child as text, colon and data, then "*" if selected. Unfolded children stand in
// braces, those of a folded item in parentheses, and a placeholder is just "+". Each entry ends in
// a space, so an open Daily with a folded Sub and a shortcut reads "Daily:1 {Sub:1 (+ ) new:0 } ".
void Describe(const CFolderTreeCtrl& tree, const wxTreeItemId& parent, std::string& out) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree.GetFirstChild(parent, cookie); child.IsOk();
         child = tree.GetNextChild(parent, cookie)) {
        if (tree.IsPlaceholder(child)) {
            out += "+ ";
            continue;
        }
        out += tree.GetItemText(child).utf8_string() + ":" + std::to_string(tree.ItemData(child));
        if (tree.IsSelected(child)) {
            out += "*";
        }
        if (tree.IsExpanded(child)) {
            out += " {";
            Describe(tree, child, out);
            out += "}";
        } else if (tree.ItemHasChildren(child)) {
            out += " (";
            Describe(tree, child, out);
            out += ")";
        }
        out += " ";
    }
}

}  // namespace

// The root item itself is not written. A tree without a root gives an empty string, and so does a
// root without children.
std::string Snapshot(const CFolderTreeCtrl& tree) {
    std::string out;
    if (tree.GetRootItem().IsOk()) {
        Describe(tree, tree.GetRootItem(), out);
    }
    return out;
}

}  // namespace favtest
