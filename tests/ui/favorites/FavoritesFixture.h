#pragma once

#include <wx/treectrl.h>

#include <string>
#include <vector>

class CFolderTreeCtrl;

namespace favtest {

// A folder of its own under the test run's home, removed with the object.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path; }
    std::string operator/(const std::string& relative) const { return path + "/" + relative; }

    // A relative name ending in "/" is a folder; parents are made as needed.
    void Make(const std::string& relative, const std::string& content = "") const;
    void Link(const std::string& relative, const std::string& target) const;
    void Remove(const std::string& relative) const;

  private:
    std::string path;
};

// The text of a shortcut file that opens url.
std::string Shortcut(const std::string& url);

// The texts of an item's children, in order.
std::vector<std::string> ChildTexts(const CFolderTreeCtrl& tree, const wxTreeItemId& parent);
wxTreeItemId ChildByText(const CFolderTreeCtrl& tree, const wxTreeItemId& parent,
                         const std::string& text);
// The whole tree as one line: texts, item data, placeholders, unfolded folders, selection.
std::string Snapshot(const CFolderTreeCtrl& tree);

}  // namespace favtest
