/*
 * Lists the bands of a rebar for the accessibility bus, as an optional text label followed by the
 * band's window. The list is built anew from the bar for every count and every lookup, so it
 * follows the bar without being kept in step. Part indices are therefore valid only until the
 * bands or their texts change.
 */
#include "kit/ReBarAccessible.h"

#include "kit/CCJReBar.h"

CReBarAccessible::CReBarAccessible(CCJReBar& bar) : m_bar(bar), m_drawn(bar, *this) {}

platform::AccessibleRole CReBarAccessible::Role() const {
    return platform::AccessibleRole::Panel;
}

int CReBarAccessible::PartCount() const {
    return static_cast<int>(Parts().size());
}

platform::AccessiblePart CReBarAccessible::Part(int index) const {
    const std::vector<platform::AccessiblePart> parts = Parts();
    // An index past the end, perhaps from an older count, gives an empty part.
    return index >= 0 && static_cast<std::size_t>(index) < parts.size()
               ? parts[index]
               : platform::AccessiblePart();
}

std::vector<platform::AccessiblePart> CReBarAccessible::Parts() const {
    std::vector<platform::AccessiblePart> parts;
    // Part indices are not band indices: a band with text followed by one without gives label 0,
    // window 1 and window 2.
    for (std::size_t band = 0; band < m_bar.GetBandCount(); ++band) {
        wxWindow* const child = m_bar.GetBandChild(band);
        const wxString text = m_bar.GetBandText(band);
        if (!text.empty()) {
            platform::AccessiblePart label;
            // A band's label goes with its window: the window's key, one bit over.
            label.key = reinterpret_cast<std::uintptr_t>(child) | 1;
            label.role = platform::AccessibleRole::Label;
            label.name = text;
            label.states = platform::kAccessibleEnabled;
            label.rect = m_bar.GetBandTextRect(band);
            label.labelFor = child;
            parts.push_back(label);
        }
        platform::AccessiblePart window;
        window.key = reinterpret_cast<std::uintptr_t>(child);
        window.window = child;
        parts.push_back(window);
    }
    return parts;
}
