/*
 * Presents the toolbar's buttons to the accessibility bus as numbered parts, read fresh from the
 * bar on each call. Separators, whose command is 0, take no number, so ButtonIndex turns a part
 * number into the bar's own index before the bar is asked about a button. Actions go back to the
 * bar as a click or a drop-down.
 */
#include "kit/ToolBarAccessible.h"

#include "kit/CCJToolBar.h"

namespace {

// Positions in the actions list that Part builds, so the order there must match.
constexpr int kClick = 0;
constexpr int kPress = 1;

}  // namespace

CToolBarAccessible::CToolBarAccessible(CCJToolBar& bar) : m_bar(bar), m_drawn(bar, *this) {}

platform::AccessibleRole CToolBarAccessible::Role() const {
    return platform::AccessibleRole::ToolBar;
}

int CToolBarAccessible::PartCount() const {
    int count = 0;
    for (int index = 0; index < m_bar.GetButtonCount(); ++index) {
        count += m_bar.GetCommandId(index) != 0 ? 1 : 0;
    }
    return count;
}

// Counts down over the buttons that have a command: with commands 10, 0, 20, part 1 gives index 2.
// A number past the last part gives -1.
int CToolBarAccessible::ButtonIndex(int part) const {
    for (int index = 0; index < m_bar.GetButtonCount(); ++index) {
        if (m_bar.GetCommandId(index) != 0 && part-- == 0) {
            return index;
        }
    }
    return -1;
}

platform::AccessiblePart CToolBarAccessible::Part(int index) const {
    using namespace platform;
    const int button = ButtonIndex(index);
    AccessiblePart part;
    if (button < 0) {
        return part;
    }
    const bool checkable = m_bar.HasCheckedState(button);
    // The command, unlike the position, stays with a button when others come or go.
    part.key = static_cast<std::uintptr_t>(m_bar.GetCommandId(button));
    part.role = checkable ? AccessibleRole::ToggleButton : AccessibleRole::PushButton;
    part.name = m_bar.GetButtonTooltip(button);
    const bool enabled = m_bar.IsButtonEnabled(button);
    part.states = (enabled ? kAccessibleEnabled | kAccessibleFocusable : 0) |
                  (checkable ? kAccessibleCheckable : 0) |
                  (m_bar.IsButtonChecked(button) ? kAccessibleChecked : 0) |
                  (m_bar.GetFocusedButton() == button ? kAccessibleFocused : 0) |
                  (m_bar.HasDropDown(button) ? kAccessibleHasPopup : 0);
    part.actions.push_back({"click", ""});
    if (m_bar.HasDropDown(button)) {
        part.actions.push_back({"press", ""});
    }
    m_bar.GetItemRect(button, part.rect);
    return part;
}

bool CToolBarAccessible::CanDoAction(int index, int action) const {
    const int button = ButtonIndex(index);
    return m_bar.IsButtonEnabled(button) &&
           (action == kClick || (action == kPress && m_bar.HasDropDown(button)));
}

void CToolBarAccessible::DoAction(int index, int action) {
    const int button = ButtonIndex(index);
    if (action == kPress) {
        m_bar.DropDown(button);
    } else {
        m_bar.Click(button);
    }
}
