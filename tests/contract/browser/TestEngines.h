#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "browser/BrowserControl.h"

// A document the tests load, described once for both engines.
struct TestPage {
    std::string title;
    std::vector<std::string> frames;  // paths of inner frames
    std::string body;
    std::string script;  // the real engine runs it; the fake has no scripts
};

inline TestPage Titled(std::string title, std::vector<std::string> frames = {}) {
    TestPage page;
    page.title = std::move(title);
    page.frames = std::move(frames);
    return page;
}

enum class EngineKind { Fake, WebKit };

inline const char* NameOf(EngineKind kind) {
    return kind == EngineKind::Fake ? "Fake" : "WebKit";
}
// Names the engine in test listings.
inline void PrintTo(EngineKind kind, std::ostream* out) {
    *out << NameOf(kind);
}

// One engine under contract: its factory, and a site it serves the test pages from.
class TestEngine {
  public:
    virtual ~TestEngine() = default;
    virtual browser::ControlFactory& Factory() = 0;
    // Each returns the URL of the page at path.
    virtual std::string AddPage(const std::string& path, const TestPage& page) = 0;
    virtual std::string AddUnreachable(const std::string& path) = 0;
    virtual std::string AddHanging(const std::string& path) = 0;
    // Whether the engine has started to fetch url, so that stopping now stops a load.
    virtual bool Fetching(const std::string& url) const = 0;
    // The page in control opens url in a new window: by a target=_blank link, or by script.
    virtual void OpenNewWindow(browser::BrowserControl& control, const std::string& url,
                               bool byLink) = 0;
    // The process that renders control's page dies.
    virtual void KillPageProcess(browser::BrowserControl& control) = 0;
};

// Kills every web process of this test program with SIGKILL; returns how many there were.
int KillWebProcesses();

std::unique_ptr<TestEngine> MakeTestEngine(EngineKind kind);
std::string HtmlFor(const TestPage& page);
