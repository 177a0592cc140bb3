#include "favorites/SortableStringArray.h"

#include <algorithm>
#include <utility>

#include "favorites/DisplayName.h"
#include "favorites/NameOrder.h"

void CSortableStringArray::Sort() {
    // A stable sort gives what repeated passes of neighbour swaps give; with each name's key
    // made once, a folder of thousands of names sorts quickly.
    std::vector<std::pair<favorites::NameKey, std::string>> keyed;
    keyed.reserve(items.size());
    for (std::string& item : items) {
        // Ordered by the characters the name shows, GBK names among the others.
        keyed.emplace_back(favorites::MakeNameKey(favorites::DisplayName(item)), std::move(item));
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t index = 0; index < keyed.size(); ++index) {
        items[index] = std::move(keyed[index].second);
    }
}
