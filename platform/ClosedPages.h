#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

#include "platform/SessionFile.h"

namespace platform {

// The pages closed in a window, for reopening the most recent first; only the newest
// kMaxClosedPages are kept.
class ClosedPages {
  public:
    ClosedPages() = default;
    // From a stored session's list, oldest first.
    explicit ClosedPages(const std::vector<SessionPage>& oldestFirst);

    void Push(SessionPage page);
    // The page closed last, taken off the list; nothing when the list is empty.
    std::optional<SessionPage> Pop();
    bool Empty() const { return pages_.empty(); }
    std::size_t Size() const { return pages_.size(); }
    // Oldest first, as a session stores them.
    std::vector<SessionPage> Pages() const;

  private:
    std::deque<SessionPage> pages_;
};

}  // namespace platform
