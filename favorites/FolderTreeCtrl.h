#pragma once

#include <wx/treectrl.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "favorites/FolderIdentity.h"

class CTreeAccessible;

// A tree of one folder of the file system: its sub-folders and, when asked, its Internet
// shortcut files. A folder is read from disk only when it is expanded, and its children are
// thrown away again when it is collapsed, so every expansion shows what the disk holds now.
// An empty root shows the file system's root "/" as the one drive.
class CFolderTreeCtrl : public wxTreeCtrl {
  public:
    // Item data: a folder or the drive, or a shortcut. A placeholder carries no data at all.
    static constexpr int kFolderData = 1;
    static constexpr int kShortcutData = 0;

    static constexpr std::string_view kNoImageList =
        "Cannot retrieve the Handle of SystemImageList!";
    static constexpr std::string_view kNoDrives = "Error Getting Logical DriveStrings!";
    static constexpr std::string_view kNoFileInfo = "Error Gettting SystemFileInfo!";

    // The style is added to the tree's own: an invisible root, one selection.
    CFolderTreeCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                    long style);
    ~CFolderTreeCtrl() override;

    // Empties the tree and fills its root level from the folder (or the drive when the path is
    // empty). False when the icons cannot be had or the drive cannot be listed.
    bool ShowFolder(const std::string& root, bool files);
    // Unfolds the tree down to the path and selects it; false, with nothing selected, when a
    // part of the path is not in the tree.
    bool SelectPath(const std::string& path);
    // Unfolds the folders named by their names on disk from the root level down, each read
    // afresh, selects the last and scrolls it to the top; false when one is not there.
    bool SelectFolder(const std::vector<std::string>& names);

    // The item's file on disk: the root followed by the real names down to the item, joined
    // by "/".
    std::string ItemPath(const wxTreeItemId& item) const;
    // kFolderData or kShortcutData; a placeholder gives kShortcutData as well.
    int ItemData(const wxTreeItemId& item) const;
    bool IsPlaceholder(const wxTreeItemId& item) const;

    // The first child whose text in upper case is the given text.
    wxTreeItemId FindChildByText(const wxTreeItemId& parent, const wxString& upperText) const;
    // Whether the path begins with the text of a root-level item and exists on disk.
    bool PathIsUnderRoot(const std::string& path) const;
    // What follows the last "/" once one trailing "/" is dropped; the drive "/" is itself.
    static std::string LastPathPart(const std::string& path);

    const std::string& LastError() const { return lastError; }
    const std::string& RootPath() const { return rootPath; }
    bool ShowsFiles() const { return showFiles; }

  private:
    struct Entry;
    class ItemInfo;

    bool AttachSystemImageList();
    bool ListDrives();
    void FillFolder(const wxTreeItemId& parent, const std::string& folder);
    wxTreeItemId AddEntry(const wxTreeItemId& parent, const Entry& entry);
    void AddFolderEntry(const wxTreeItemId& parent, const std::string& folder, const Entry& entry);
    void AddPlaceholder(const wxTreeItemId& parent);
    bool HasChildren(const std::string& path) const;
    // Whether the folder is the one being filled under parent or one above it: a folder that
    // contains itself through a link would otherwise unfold without end.
    bool IsOwnAncestor(const wxTreeItemId& parent, const favorites::FolderId& folder) const;
    void RefillItem(const wxTreeItemId& item);
    const ItemInfo* InfoOf(const wxTreeItemId& item) const;
    wxTreeItemId FindFolderByName(const wxTreeItemId& parent, const std::string& name) const;
    // Expands the folder with its level read from disk, even when it was expanded before.
    void ExpandAfresh(const wxTreeItemId& item);

    void OnItemExpanded(wxTreeEvent& event);
    void OnItemCollapsed(wxTreeEvent& event);

    bool showFiles = false;
    std::string lastError;
    std::string rootPath;
    std::optional<favorites::FolderId> rootId;
    std::unique_ptr<CTreeAccessible> accessible;
};
