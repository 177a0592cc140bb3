/*
 * Describes a status bar to the accessibility bus: each pane that has text becomes a label, and
 * each child window is placed after the pane it lies in. Both PartCount and Part build the whole
 * list again from the bar, so an index holds only while texts and windows stay as they are.
 */
#include "kit/StatusBarAccessible.h"

#include "kit/CCJStatusBar.h"

#include <algorithm>

CStatusBarAccessible::CStatusBarAccessible(CCJStatusBar& bar) : m_bar(bar), m_drawn(bar, *this) {}

platform::AccessibleRole CStatusBarAccessible::Role() const {
    return platform::AccessibleRole::StatusBar;
}

wxString CStatusBarAccessible::Name() const {
    // The message is the text of pane 0; a bar without panes has an empty name.
    return m_bar.GetPaneCount() > 0 ? m_bar.GetStatusText(0) : wxString();
}

int CStatusBarAccessible::PartCount() const {
    return static_cast<int>(Parts().size());
}

platform::AccessiblePart CStatusBarAccessible::Part(int index) const {
    const std::vector<platform::AccessiblePart> parts = Parts();
    return index >= 0 && static_cast<std::size_t>(index) < parts.size()
               ? parts[index]
               : platform::AccessiblePart();
}

std::vector<platform::AccessiblePart> CStatusBarAccessible::Parts() const {
    std::vector<platform::AccessiblePart> parts;
    // Holds the windows not yet listed. Each pane takes its own out, and what is left is added at
    // the end, so no window is listed twice or lost.
    std::vector<wxWindow*> windows(m_bar.GetChildren().begin(), m_bar.GetChildren().end());
    const auto addWindow = [&parts](wxWindow* window) {
        platform::AccessiblePart part;
        part.key = reinterpret_cast<std::uintptr_t>(window);
        part.window = window;
        parts.push_back(part);
    };
    for (int pane = 0; pane < m_bar.GetPaneCount(); ++pane) {
        platform::AccessiblePart label;
        m_bar.GetItemRect(pane, label.rect);
        label.name = m_bar.GetStatusText(pane);
        // An indicator that is off says nothing.
        if (!label.name.empty()) {
            // Made from the pane's number, not its place in the list, so a label keeps its key
            // when an earlier pane turns empty. Pane 0 has key 1.
            label.key = static_cast<std::uintptr_t>(pane) + 1;
            label.role = platform::AccessibleRole::Label;
            label.states = platform::kAccessibleEnabled;
            parts.push_back(label);
        }
        // A window in the pane, as the tab strip: until the bar is laid out, it may lie in
        // none and goes last.
        const auto inPane = [&label](const wxWindow* window) {
            // Only the left edge decides: a window across two panes goes with the one it starts
            // in.
            const int left = window->GetPosition().x;
            return left >= label.rect.x && left < label.rect.GetRight();
        };
        // The predicate also adds the window to the parts, in the order of the bar's children.
        std::erase_if(windows, [&](wxWindow* window) {
            if (!inPane(window)) {
                return false;
            }
            addWindow(window);
            return true;
        });
    }
    std::for_each(windows.begin(), windows.end(), addWindow);
    return parts;
}
