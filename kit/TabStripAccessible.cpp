/*
 * Gives the accessibility bus one part for each tab of the strip and carries the actions asked of
 * a tab back to the strip. State is read from the strip on each call, and the actions use the
 * strip's own entry points for a click, a close and a menu.
 */
#include "kit/TabStripAccessible.h"

#include "kit/CCJFlatTabCtrl.h"

namespace {

// These are positions in the list of actions that Part fills in; the two must stay in the same
// order.
constexpr int kClick = 0;
constexpr int kClose = 1;
constexpr int kMenu = 2;

}  // namespace

CTabStripAccessible::CTabStripAccessible(CCJFlatTabCtrl& strip)
    : m_strip(strip), m_drawn(strip, *this) {}

platform::AccessibleRole CTabStripAccessible::Role() const {
    return platform::AccessibleRole::PageTabList;
}

int CTabStripAccessible::PartCount() const {
    return m_strip.GetItemCount();
}

platform::AccessiblePart CTabStripAccessible::Part(int index) const {
    using namespace platform;
    AccessiblePart part;
    // The key is the tab's id, not its index in the strip.
    part.key = m_strip.GetItemId(index);
    part.role = AccessibleRole::PageTab;
    part.name = m_strip.GetItemText(index);
    part.states = kAccessibleEnabled | kAccessibleSelectable | kAccessibleFocusable |
                  (index == m_strip.GetCurSel() ? kAccessibleSelected : 0) |
                  (index == m_strip.GetFocusedItem() ? kAccessibleFocused : 0);
    part.actions = {{"click", ""}, {"close", ""}, {"menu", ""}};
    part.rect = m_strip.GetItemRect(index);
    return part;
}

bool CTabStripAccessible::CanDoAction(int index, int action) const {
    return index >= 0 && index < m_strip.GetItemCount() &&
           (action == kClick || action == kClose || action == kMenu);
}

void CTabStripAccessible::DoAction(int index, int action) {
    if (action == kClose) {
        m_strip.AskToClose(index);
    } else if (action == kMenu) {
        m_strip.AskForMenu(index);
    } else {
        m_strip.Click(index);
    }
}
