#pragma once

#include <wx/menu.h>

#include <functional>
#include <vector>

// While a popup of the menu bar is open, watches it for the moves that lead on to a
// neighbouring popup, as in a menu bar: Left at the top level, Right on an item without a
// submenu, or the pointer moving onto another button of the bar. Such a move closes the
// popup and is left behind as a request.
class CPopupMenuWatch {
  public:
    struct Request {
        int step = 0;     // -1 or +1 from the keyboard
        int target = -1;  // a button the pointer moved onto
    };
    // buttonAt: the bar's button under a screen point, -1 for none.
    CPopupMenuWatch(wxMenu& menu, int current, std::function<int(const wxPoint&)> buttonAt,
                    bool selectFirstItem);
    ~CPopupMenuWatch();
    CPopupMenuWatch(const CPopupMenuWatch&) = delete;
    CPopupMenuWatch& operator=(const CPopupMenuWatch&) = delete;

    Request GetRequest() const;
    void Cancel();

    // Called by the toolkit's signal handlers.
    bool OnKey(GtkWidget* menu, unsigned keyval);
    void OnPointer(const wxPoint& screen);
    void OnShown();

  private:
    void Watch(wxMenu& menu);

    GtkWidget* m_top;
    int m_current;
    std::function<int(const wxPoint&)> m_buttonAt;
    bool m_selectFirstItem;
    std::vector<GtkWidget*> m_watched;
    Request m_request;
    bool m_cancelled = false;
};
