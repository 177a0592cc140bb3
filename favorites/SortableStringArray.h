#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Names found in one folder, put in the order the favourites show them by Sort.
class CSortableStringArray {
  public:
    void Add(std::string text) { items.push_back(std::move(text)); }
    std::size_t GetSize() const { return items.size(); }
    bool IsEmpty() const { return items.empty(); }
    const std::string& operator[](std::size_t index) const { return items[index]; }
    auto begin() const { return items.begin(); }
    auto end() const { return items.end(); }

    // Ascending by the favourites' name order; names that compare equal keep their order.
    void Sort();

  private:
    std::vector<std::string> items;
};
