#pragma once

#include <glib.h>

#include <memory>
#include <string>

#include "browser/SpareRule.h"

namespace browser {

class EngineView;

// At most one view kept ready, its web process already started, for the next page of a site
// that no open page holds: starting a process is most of the time such a page takes. It is
// no page itself until one takes it.
class SpareView {
  public:
    SpareView();
    ~SpareView();
    SpareView(const SpareView&) = delete;
    SpareView& operator=(const SpareView&) = delete;

    // A page was opened in view, for a site no open page held when newSite. Once its load
    // is over and the program is idle, a spare is made if one is wanted, so that it does not
    // compete with the page.
    void PageOpened(EngineView& view, bool newSite);
    // The spare, for a first load of url, when one is ready and url is a web address; null
    // otherwise.
    std::unique_ptr<EngineView> TakeFor(const std::string& url);
    // Gives the spare's memory back, and keeps none until the next page is opened.
    void Drop(const char* reason);

  private:
    static gboolean OnIdle(gpointer self);
    void MakeWhenIdle();
    void Make();
    void ProcessEnded();

    SpareRule rule;
    std::unique_ptr<EngineView> spare;
    // A spare whose process ended, kept until its own signal is over.
    std::unique_ptr<EngineView> ended;
    bool ready = false;
    bool makeAsked = false;
    guint idleSource = 0;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

}  // namespace browser
