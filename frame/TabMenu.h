#pragma once

#include <wx/gdicmn.h>

class CMainFrame;

// The menu of one tab: reload its page, copy its address, close it, the others or those to its
// right, and reopen the page closed last. Closing goes through the frame's own rules: each page
// is asked first, and the last one is replaced by a blank page.
class TabMenu {
  public:
    explicit TabMenu(CMainFrame& frame);

    // Opens the menu of the tab at index at a point of the screen, and does what is chosen.
    void Show(int index, const wxPoint& screenPoint);

  private:
    void Do(int command, int index);
    void CloseOthers(int index, bool onlyToTheRight);

    CMainFrame& frame;
};
