#pragma once

#include <optional>
#include <string>

namespace browser {

// A load started for the first page before its control existed (see ControlFactory::Prepare).
// The page's first "go home", or a navigation to the same text, adopts it instead of loading
// again; anything else the page asks for forgets it. The engine and the fake share this rule.
class PreparedLoad {
  public:
    PreparedLoad() = default;
    // text: what the load was started for; empty for the start page.
    explicit PreparedLoad(std::optional<std::string> text) : text(std::move(text)) {}

    // Whether going home is to load nothing now.
    bool AdoptsHome();
    // Whether navigating to url is to load nothing now.
    bool AdoptsNavigation(const std::string& url);
    void Forget() { text.reset(); }

  private:
    std::optional<std::string> text;
    bool homeSkipped = false;
};

}  // namespace browser
