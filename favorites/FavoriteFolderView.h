#pragma once

#include <wx/treectrl.h>

#include <memory>
#include <string>

class CTreeAccessible;

// A tree of the favourites folder for the add and organise dialogs: the root stands for the
// folder itself, each level lists sub-folders (and, when asked for, shortcuts) in name order,
// and a folder's level is read from disk when it is first expanded.
class CFavoriteFolderView : public wxTreeCtrl {
  public:
    CFavoriteFolderView(wxWindow* parent, int id, std::string root, bool withShortcuts);
    ~CFavoriteFolderView() override;

    // The path and kind of an item; "" for none.
    std::string PathOf(const wxTreeItemId& item) const;
    bool IsFolder(const wxTreeItemId& item) const;
    // The folder an item stands in or for: itself for a folder, its parent's for a shortcut;
    // the root folder when nothing is selected.
    std::string FolderOf(const wxTreeItemId& item) const;
    std::string SelectedFolder() const { return FolderOf(GetSelection()); }

    // Reads a folder's level afresh (after a change on disk) and selects the item with this
    // path when it is there.
    void Reload(const wxTreeItemId& folder, const std::string& select = "");
    // The item showing a path, read in as far as needed; invalid when there is none.
    wxTreeItemId FindPath(const std::string& path);
    const std::string& Root() const { return root; }

  private:
    class ItemData;
    ItemData* DataOf(const wxTreeItemId& item) const;
    void Fill(const wxTreeItemId& folder);
    void OnExpanding(wxTreeEvent& event);

    const std::string root;
    const bool withShortcuts;
    std::unique_ptr<CTreeAccessible> accessible;
};
