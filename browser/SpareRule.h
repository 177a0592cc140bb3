#pragma once

namespace browser {

// When a spare web view, its process started ahead, is worth keeping: only once a page
// beyond the first has been opened (a window that only ever shows one page pays nothing for
// it), and not again after it was given up (memory ran short, or its process ended) until
// the next page is opened.
class SpareRule {
  public:
    // A page was opened, whichever way.
    void PageOpened();
    // The spare was given up for a reason other than being used.
    void Dropped();
    bool Wanted() const { return wanted; }

  private:
    unsigned pagesOpened = 0;
    bool wanted = false;
};

}  // namespace browser
