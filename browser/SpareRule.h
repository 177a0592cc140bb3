#pragma once

namespace browser {

// When a spare web view, its process started ahead, is worth keeping: only once a page
// beyond the first has been opened for a site no open page holds (a window that only ever
// shows one page, or pages of sites already open, pays nothing for it), and not again after
// it was given up (memory ran short, or its process ended) until the next such page.
class SpareRule {
  public:
    // A page was opened, whichever way; newSite unless a page of its site was open.
    void PageOpened(bool newSite);
    // The spare was given up for a reason other than being used.
    void Dropped();
    bool Wanted() const { return wanted; }

  private:
    unsigned pagesOpened = 0;
    bool wanted = false;
};

}  // namespace browser
