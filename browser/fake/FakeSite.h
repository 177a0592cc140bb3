#pragma once

#include <map>
#include <string>
#include <vector>

namespace browser {

// One scripted document of a fake site.
struct FakePage {
    std::string title{};                // empty: the document has none
    std::vector<std::string> frames{};  // inner frames, loaded once the page shows
    bool unreachable = false;           // the server cannot be reached: our error page shows
    bool hangs = false;                 // the server never answers: the load waits for Stop
    std::string source{};               // the document; FindText searches it too
};

// The documents a fake control can load, by URL. Any other URL loads an untitled page.
class FakeSite {
  public:
    FakeSite();
    FakeSite& Add(const std::string& url, FakePage page);
    FakePage PageFor(const std::string& url) const;

  private:
    std::map<std::string, FakePage> pages;
};

}  // namespace browser
