/*
 * Flattens the tree's shown items into one top-to-bottom list, whose positions are the part
 * numbers. Items builds that list when asked and keeps it until OnChange, bound to the tree's
 * change and paint events, marks it stale and tells m_drawn. Part, CanDoAction and DoAction look
 * items up there but read or change the tree itself, so no item's state is kept here.
 */
#include "kit/TreeAccessible.h"

#include <wx/treectrl.h>

namespace {

// These match the order in which Part adds the actions; only items with children have the second.
constexpr int kActivate = 0;
constexpr int kExpand = 1;

// The events after which the tree shows other items or states. A folder filled or emptied
// tells nothing of its own but is drawn anew.
const std::vector<wxEventTypeTag<wxTreeEvent>> kTreeChanges = {
    wxEVT_TREE_ITEM_EXPANDED, wxEVT_TREE_ITEM_COLLAPSED, wxEVT_TREE_SEL_CHANGED,
    wxEVT_TREE_DELETE_ITEM, wxEVT_TREE_END_LABEL_EDIT};

}  // namespace

CTreeAccessible::CTreeAccessible(wxTreeCtrl& tree) : m_tree(tree), m_drawn(tree, *this) {
    for (const auto& change : kTreeChanges) {
        m_tree.Bind(change, &CTreeAccessible::OnChange, this);
    }
    m_tree.Bind(wxEVT_PAINT, &CTreeAccessible::OnChange, this);
}

// Unbinds what the constructor bound, so the tree must still exist here.
CTreeAccessible::~CTreeAccessible() {
    for (const auto& change : kTreeChanges) {
        m_tree.Unbind(change, &CTreeAccessible::OnChange, this);
    }
    m_tree.Unbind(wxEVT_PAINT, &CTreeAccessible::OnChange, this);
}

platform::AccessibleRole CTreeAccessible::Role() const {
    return platform::AccessibleRole::Tree;
}

int CTreeAccessible::PartCount() const {
    return static_cast<int>(Items().size());
}

platform::AccessiblePart CTreeAccessible::Part(int index) const {
    using namespace platform;
    AccessiblePart part;
    if (index < 0 || index >= PartCount()) {
        return part;
    }
    const wxTreeItemId item = Items()[index];
    const bool folder = m_tree.ItemHasChildren(item);
    // The item's own id, since its index shifts when a folder above it opens or closes.
    part.key = reinterpret_cast<std::uintptr_t>(item.GetID());
    part.role = AccessibleRole::TreeItem;
    part.name = m_tree.GetItemText(item);
    part.states = kAccessibleEnabled | kAccessibleSelectable | kAccessibleFocusable |
                  (m_tree.IsSelected(item) ? kAccessibleSelected : 0u) |
                  (m_tree.HasFocus() && m_tree.GetFocusedItem() == item ? kAccessibleFocused : 0u) |
                  (folder ? kAccessibleExpandable : 0u) |
                  (folder && m_tree.IsExpanded(item) ? kAccessibleExpanded : 0u);
    part.actions.push_back({"activate", ""});
    if (folder) {
        part.actions.push_back({"expand or contract", ""});
    }
    m_tree.GetBoundingRect(item, part.rect);
    return part;
}

bool CTreeAccessible::CanDoAction(int index, int action) const {
    return index >= 0 && index < PartCount() &&
           (action == kActivate || (action == kExpand && m_tree.ItemHasChildren(Items()[index])));
}

void CTreeAccessible::DoAction(int index, int action) {
    // Copied, since toggling or selecting can send events that make the list stale.
    const wxTreeItemId item = Items()[index];
    if (action == kExpand) {
        m_tree.Toggle(item);
    } else {
        m_tree.SelectItem(item);
    }
}

const std::vector<wxTreeItemId>& CTreeAccessible::Items() const {
    if (!m_itemsKnown) {
        m_items.clear();
        const wxTreeItemId root = m_tree.GetRootItem();
        if (root.IsOk()) {
            // A hidden root shows only its children.
            if (m_tree.HasFlag(wxTR_HIDE_ROOT)) {
                wxTreeItemIdValue cookie;
                for (wxTreeItemId child = m_tree.GetFirstChild(root, cookie); child.IsOk();
                     child = m_tree.GetNextChild(root, cookie)) {
                    AddShown(child, m_items);
                }
            } else {
                AddShown(root, m_items);
            }
        }
        m_itemsKnown = true;
    }
    return m_items;
}

// Adds the item, then its shown descendants, depth first: an open A holding A1, followed by B,
// gives A, A1, B. A closed item adds only itself.
void CTreeAccessible::AddShown(const wxTreeItemId& item, std::vector<wxTreeItemId>& items) const {
    items.push_back(item);
    if (!m_tree.IsExpanded(item)) {
        return;
    }
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = m_tree.GetFirstChild(item, cookie); child.IsOk();
         child = m_tree.GetNextChild(item, cookie)) {
        AddShown(child, items);
    }
}

void CTreeAccessible::OnChange(wxEvent& event) {
    // Lets the tree's own handlers run too; without this it would not paint itself.
    event.Skip();
    // Cleared before m_drawn is told, so that a query made from there gets a new list.
    m_itemsKnown = false;
    m_drawn.Changed();
}
