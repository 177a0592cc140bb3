/*
 * Presents the popups of a menu bar to the accessibility bus as its parts, one for each popup in
 * the bar's order. Nothing is stored here but a reference to the bar, which must outlive this
 * object; each call reads the bar's present state. DoAction converts its index without checking
 * it, so CanDoAction has to be asked first.
 */
#include "kit/MenuBarAccessible.h"

#include "kit/CCJMenuBar.h"

CMenuBarAccessible::CMenuBarAccessible(CCJMenuBar& bar) : m_bar(bar), m_drawn(bar, *this) {}

platform::AccessibleRole CMenuBarAccessible::Role() const {
    return platform::AccessibleRole::MenuBar;
}

int CMenuBarAccessible::PartCount() const {
    return static_cast<int>(m_bar.GetPopupCount());
}

platform::AccessiblePart CMenuBarAccessible::Part(int index) const {
    using namespace platform;
    const auto popup = static_cast<size_t>(index);
    AccessiblePart part;
    // Keys count from 1: popup 0 has key 1. They follow the position, not the menu.
    part.key = popup + 1;
    part.role = AccessibleRole::Menu;
    part.name = m_bar.GetPopupLabel(popup);
    const bool hot = index == m_bar.GetHotButton();
    const bool keyboard = m_bar.IsKeyboardActive() && m_bar.HasFocus();
    // Selected covers an open popup as well as the button the keyboard is on; focused needs the
    // bar to hold the focus too.
    part.states = kAccessibleEnabled | kAccessibleSelectable | kAccessibleFocusable |
                  kAccessibleHasPopup |
                  (index == m_bar.GetOpenPopup() || (keyboard && hot) ? kAccessibleSelected : 0) |
                  (keyboard && hot ? kAccessibleFocused : 0);
    // An access key "F" gives the binding "<Alt>f;;"; without one the binding is empty.
    const wxChar mnemonic = m_bar.GetPopupMnemonic(popup);
    // Alt and the key open the menu while it is shown; nothing reaches it from elsewhere.
    part.actions.push_back(
        {"click", mnemonic != 0 ? "<Alt>" + wxString(wxTolower(mnemonic)).utf8_string() + ";;"
                                : std::string()});
    part.menu = m_bar.GetPopup(popup);
    part.rect = m_bar.GetButtonRect(popup);
    return part;
}

bool CMenuBarAccessible::CanDoAction(int index, int) const {
    return index >= 0 && static_cast<size_t>(index) < m_bar.GetPopupCount();
}

void CMenuBarAccessible::DoAction(int index, int) {
    m_bar.OpenPopup(static_cast<size_t>(index));
}
