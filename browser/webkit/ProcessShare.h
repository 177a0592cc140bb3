#pragma once

#include <string>

typedef struct _WebKitWebView WebKitWebView;

namespace browser {

// Which web process a view runs in, as far as the program can tell (the engine does not
// say): a view made related to another runs in that one's process; one that shows a page of
// another site moves to a process of its own, as the engine swaps processes on cross-site
// navigations, unless the view and its opener keep their process for each other's sake; a
// view whose process ended is in none until it shows a document again.
class ProcessShare {
  public:
    // related: the view whose process the new one shares; openedByPage: a page's script or
    // link asked for it, so it stays with its opener whatever either shows.
    ProcessShare(WebKitWebView* view, ProcessShare* related, bool openedByPage);
    ~ProcessShare();
    ProcessShare(const ProcessShare&) = delete;
    ProcessShare& operator=(const ProcessShare&) = delete;

    // A load of url starts; before the first document, its site is what the view is for.
    void Loading(const std::string& url);
    // The view, whose process holds no site yet, is kept for pages of url's site from now on.
    void Reserve(const std::string& url);
    // The view shows a document of url.
    void Committed(const std::string& url);
    // The view's web process ended.
    void Terminated();

    // An open view whose web process a new page of url's site may share; null when none.
    static WebKitWebView* ViewToJoin(const std::string& url);
    // Whether an open view, its process running, is of url's site.
    static bool SiteOpen(const std::string& url);

  private:
    bool SharesProcess() const;

    WebKitWebView* view;
    int process;
    std::string site;
    bool shown = false;         // some document has been shown
    bool gone = false;          // the process ended and no document was shown since
    bool keepsProcess = false;  // it has an opener, or opened a page: the engine keeps it
};

}  // namespace browser
