/*
 * Shows a folder as a tree whose levels are read from disk on demand. Each item carries an
 * ItemData with its path, its kind and whether its level has been listed. Fill lists one level;
 * the constructor, OnExpanding, FindPath and Reload all go through it. FindPath fills the levels
 * on its way down, so it also reaches items the user has never expanded.
 */
#include "favorites/FavoriteFolderView.h"

#include "favorites/FavoriteItems.h"
#include "kit/TreeAccessible.h"

// Owned by the tree control, which deletes it together with its item.
class CFavoriteFolderView::ItemData : public wxTreeItemData {
  public:
    ItemData(std::string path, bool isFolder) : path(std::move(path)), isFolder(isFolder) {}
    const std::string path;
    const bool isFolder;
    // Keeps a level from being appended a second time when its folder is expanded again or
    // searched by FindPath.
    bool filled = false;
};

CFavoriteFolderView::CFavoriteFolderView(wxWindow* parent, int id, std::string root,
                                         bool withShortcuts)
    : wxTreeCtrl(parent, id, wxDefaultPosition, wxSize(320, 260),
                 wxTR_DEFAULT_STYLE | wxTR_EDIT_LABELS | wxTR_SINGLE),
      root(std::move(root)),
      withShortcuts(withShortcuts),
      accessible(std::make_unique<CTreeAccessible>(*this)) {
    // The parameter `root` was moved from above and hides the member, hence this->root.
    const wxTreeItemId top =
        AddRoot(wxString::FromUTF8("收藏夹"), -1, -1, new ItemData(this->root, true));
    Bind(wxEVT_TREE_ITEM_EXPANDING, &CFavoriteFolderView::OnExpanding, this);
    Fill(top);
    Expand(top);
    SelectItem(top);
}

// Defined here, where CTreeAccessible is a complete type, as the unique_ptr's deleter requires.
CFavoriteFolderView::~CFavoriteFolderView() = default;

CFavoriteFolderView::ItemData* CFavoriteFolderView::DataOf(const wxTreeItemId& item) const {
    return item.IsOk() ? static_cast<ItemData*>(GetItemData(item)) : nullptr;
}

std::string CFavoriteFolderView::PathOf(const wxTreeItemId& item) const {
    const ItemData* const data = DataOf(item);
    return data != nullptr ? data->path : std::string();
}

bool CFavoriteFolderView::IsFolder(const wxTreeItemId& item) const {
    const ItemData* const data = DataOf(item);
    return data != nullptr && data->isFolder;
}

std::string CFavoriteFolderView::FolderOf(const wxTreeItemId& item) const {
    if (!item.IsOk()) {
        return root;
    }
    return IsFolder(item) ? PathOf(item) : PathOf(GetItemParent(item));
}

// Appends without clearing, so the folder must have no children yet, and its item must carry data.
void CFavoriteFolderView::Fill(const wxTreeItemId& folder) {
    ItemData* const data = DataOf(folder);
    data->filled = true;
    for (const favorites::FavoriteItem& entry :
         favorites::ListFavoriteItems(data->path, withShortcuts)) {
        const wxTreeItemId item = AppendItem(folder, wxString::FromUTF8(entry.label), -1, -1,
                                             new ItemData(entry.path, entry.isFolder));
        // Gives a sub-folder its expand button before it is read; line by line below, an empty
        // folder loses the button once listed.
        SetItemHasChildren(item, entry.isFolder);
    }
    SetItemHasChildren(folder, GetChildrenCount(folder, false) > 0);
}

void CFavoriteFolderView::Reload(const wxTreeItemId& folder, const std::string& select) {
    // Without this, Fill would list every entry twice. Item ids below the folder are invalid
    // afterwards.
    DeleteChildren(folder);
    Fill(folder);
    Expand(folder);
    if (const wxTreeItemId item = FindPath(select); item.IsOk()) {
        SelectItem(item);
    }
}

wxTreeItemId CFavoriteFolderView::FindPath(const std::string& path) {
    wxTreeItemId item = GetRootItem();
    if (path.empty() || !path.starts_with(root)) {
        return {};
    }
    while (PathOf(item) != path) {
        if (!DataOf(item)->filled) {
            Fill(item);
        }
        wxTreeItemIdValue cookie;
        wxTreeItemId child = GetFirstChild(item, cookie);
        // The added "/" stops "/f/a" from matching "/f/ab". For "/f/a/b.url" under root "/f", the
        // walk goes to "/f/a" and then to the equal path.
        while (child.IsOk() && !(path == PathOf(child) || path.starts_with(PathOf(child) + "/"))) {
            child = GetNextChild(item, cookie);
        }
        if (!child.IsOk()) {
            return {};
        }
        item = child;
    }
    return item;
}

void CFavoriteFolderView::OnExpanding(wxTreeEvent& event) {
    if (ItemData* const data = DataOf(event.GetItem()); data != nullptr && !data->filled) {
        Fill(event.GetItem());
    }
}
