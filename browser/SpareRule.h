#pragma once

namespace browser {

// When a spare web view, its process started ahead, is worth keeping: only once a page
// beyond the first has been opened in a process of its own (a window that only ever shows
// one page, or pages of sites already open, pays nothing for it), and not again after it was
// given up (memory ran short, or its process ended) until the next such page is opened.
class SpareRule {
  public:
    // A page was opened, whichever way; ownProcess unless it joined an open page's process.
    void PageOpened(bool ownProcess);
    // The spare was given up for a reason other than being used.
    void Dropped();
    bool Wanted() const { return wanted; }

  private:
    unsigned pagesOpened = 0;
    bool wanted = false;
};

}  // namespace browser
