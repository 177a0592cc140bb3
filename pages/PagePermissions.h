#pragma once

#include <deque>
#include <functional>
#include <string>

#include "browser/Permission.h"

class CPermissionBar;
class wxWindow;

namespace browser {
class PermissionStore;
}

// What one page's documents ask to use. A remembered answer of the site is given at once;
// the other requests are asked one at a time, in the page's own bar, while the page is in
// front; the others wait their turn.
class PagePermissions {
  public:
    // The bar is made in page as it is first needed; layout runs whenever it shows or goes.
    // store: the remembered answers, or null when nothing is remembered.
    PagePermissions(wxWindow& page, long long serial,
                    std::function<browser::PermissionStore*()> store, std::function<void()> layout);

    void Ask(const browser::PermissionRequest& request, std::function<void(bool allow)> answer);
    // The page's document went, or the page goes: every request waiting is refused.
    void DropAll();
    // The page came to the front, or went behind.
    void SetFront(bool front);

    // The bar while it shows a question; null otherwise.
    wxWindow* ShownBar() const;
    int BarHeight() const;

  private:
    struct Pending {
        browser::PermissionRequest request;
        std::function<void(bool allow)> answer;
    };

    void ShowFirst();
    void Answered(bool allow, bool remember);
    void LogBar() const;

    wxWindow& page;
    long long serial;
    std::function<browser::PermissionStore*()> store;
    std::function<void()> layout;
    std::deque<Pending> pending;
    CPermissionBar* bar = nullptr;  // owned by the page
    bool front = false;
};
