#pragma once

#include <wx/event.h>
#include <wx/treebase.h>

#include <vector>

#include "platform/DrawnAccessible.h"

class wxTreeCtrl;

// The toolkit's tree, which draws its items itself, as the accessibility bus sees it: a tree
// of the items its open folders show, each named by its text, selected, focused, expandable
// and expanded as the tree shows it; "activate" selects an item as a click does, "expand or
// contract" opens or closes it.
class CTreeAccessible : public wxEvtHandler, public platform::AccessibleModel {
  public:
    explicit CTreeAccessible(wxTreeCtrl& tree);
    ~CTreeAccessible() override;

    platform::AccessibleRole Role() const override;
    int PartCount() const override;
    platform::AccessiblePart Part(int index) const override;
    bool CanDoAction(int index, int action) const override;
    void DoAction(int index, int action) override;

  private:
    // The items the open folders show, top to bottom; made again after every change.
    const std::vector<wxTreeItemId>& Items() const;
    void AddShown(const wxTreeItemId& item, std::vector<wxTreeItemId>& items) const;
    void OnChange(wxEvent& event);

    wxTreeCtrl& m_tree;
    mutable std::vector<wxTreeItemId> m_items;
    mutable bool m_itemsKnown = false;
    platform::DrawnAccessible m_drawn;
};
