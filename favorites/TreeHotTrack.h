#pragma once

#include <wx/treebase.h>

class wxMouseEvent;
class wxTreeCtrl;
class wxTreeEvent;

// Shows the item under the pointer of a tree as a link shows, in the theme's link colour and
// underlined, as a tree whose template asks for hot tracking does: the toolkit's tree draws
// only the selection and the focus. The colour is asked of the theme each time, so a changed
// theme shows at the next item.
class TreeHotTrack {
  public:
    explicit TreeHotTrack(wxTreeCtrl& tree);
    ~TreeHotTrack();
    TreeHotTrack(const TreeHotTrack&) = delete;
    TreeHotTrack& operator=(const TreeHotTrack&) = delete;

    // The item shown hot; none when the pointer is over no item.
    wxTreeItemId HotItem() const { return hot; }

  private:
    void OnMotion(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnDeleted(wxTreeEvent& event);
    void SetHot(const wxTreeItemId& item);

    wxTreeCtrl& tree;
    wxTreeItemId hot;
};
