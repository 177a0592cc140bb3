/*
 * Turns the tree's pointer and deletion events into one remembered hot item. Moving and leaving
 * both go through SetHot, which restores the old item before it marks the new one. The tree must
 * outlive this object, since the destructor unbinds from it.
 */
#include "favorites/TreeHotTrack.h"

#include <wx/settings.h>
#include <wx/treectrl.h>

TreeHotTrack::TreeHotTrack(wxTreeCtrl& tree) : tree(tree) {
    tree.Bind(wxEVT_MOTION, &TreeHotTrack::OnMotion, this);
    tree.Bind(wxEVT_LEAVE_WINDOW, &TreeHotTrack::OnLeave, this);
    tree.Bind(wxEVT_TREE_DELETE_ITEM, &TreeHotTrack::OnDeleted, this);
}

TreeHotTrack::~TreeHotTrack() {
    tree.Unbind(wxEVT_MOTION, &TreeHotTrack::OnMotion, this);
    tree.Unbind(wxEVT_LEAVE_WINDOW, &TreeHotTrack::OnLeave, this);
    tree.Unbind(wxEVT_TREE_DELETE_ITEM, &TreeHotTrack::OnDeleted, this);
}

void TreeHotTrack::OnMotion(wxMouseEvent& event) {
    event.Skip();
    int flags = 0;
    const wxTreeItemId item = tree.HitTest(event.GetPosition(), flags);
    SetHot((flags & (wxTREE_HITTEST_ONITEMLABEL | wxTREE_HITTEST_ONITEMICON)) != 0
               ? item
               : wxTreeItemId());
}

void TreeHotTrack::OnLeave(wxMouseEvent& event) {
    event.Skip();
    SetHot({});
}

// A collapsed folder's items go; one of them may be the hot one.
void TreeHotTrack::OnDeleted(wxTreeEvent& event) {
    event.Skip();
    if (event.GetItem() == hot) {
        // Cleared directly, because SetHot would restyle an item that is being deleted.
        hot = wxTreeItemId();
    }
}

void TreeHotTrack::SetHot(const wxTreeItemId& item) {
    if (item == hot) {
        return;
    }
    if (hot.IsOk()) {
        // The null colour and font drop the item's own attributes, so it draws with the tree's
        // defaults again.
        tree.SetItemTextColour(hot, wxNullColour);
        tree.SetItemFont(hot, wxNullFont);
    }
    hot = item;
    if (hot.IsOk()) {
        tree.SetItemTextColour(hot, wxSystemSettings::GetColour(wxSYS_COLOUR_HOTLIGHT));
        tree.SetItemFont(hot, tree.GetFont().Underlined());
    }
}
