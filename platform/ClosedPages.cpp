/*
 * Keeps a bounded stack of closed pages in a deque: pages go in and come out at the back, and the
 * oldest drop off the front.
 */
#include "platform/ClosedPages.h"

#include <utility>

namespace platform {

ClosedPages::ClosedPages(const std::vector<SessionPage>& oldestFirst) {
    // Going through Push applies the limit here too, so a longer list loses its oldest entries.
    for (const auto& page : oldestFirst) {
        Push(page);
    }
}

void ClosedPages::Push(SessionPage page) {
    pages_.push_back(std::move(page));
    if (pages_.size() > kMaxClosedPages) {
        pages_.pop_front();
    }
}

std::optional<SessionPage> ClosedPages::Pop() {
    if (pages_.empty()) {
        return std::nullopt;
    }
    SessionPage page = std::move(pages_.back());
    pages_.pop_back();
    return page;
}

std::vector<SessionPage> ClosedPages::Pages() const {
    return {pages_.begin(), pages_.end()};
}

}  // namespace platform
