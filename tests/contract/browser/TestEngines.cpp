/*
 * Gives the contract tests two interchangeable engines, an in-memory fake and real WebKit, behind
 * one interface. The fake registers pages in the site of its own factory, while the WebKit engine
 * serves them from a local HTTP server, and both take their markup from HtmlFor. Adding a page
 * returns the address to navigate to. A crash is simulated on one control in the fake, but with
 * WebKit it is a real kill of this program's web processes, found through /proc.
 */
#include "tests/contract/browser/TestEngines.h"

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "browser/fake/FakeControlFactory.h"
#include "browser/webkit/WebKitControl.h"
#include "browser/webkit/WebKitFactory.h"
#include "tests/support/common/HttpServer.h"

namespace {

class FakeEngine : public TestEngine {
  public:
    browser::ControlFactory& Factory() override { return factory; }

    std::string AddPage(const std::string& path, const TestPage& page) override {
        browser::FakePage fake;
        fake.title = page.title;
        // The fake is told its frames as full addresses, while the source text keeps the bare
        // paths that HtmlFor writes.
        for (const auto& frame : page.frames) {
            fake.frames.push_back(Url(frame));
        }
        fake.source = HtmlFor(page);
        factory.Site().Add(Url(path), fake);
        return Url(path);
    }
    std::string AddUnreachable(const std::string& path) override {
        browser::FakePage fake;
        fake.unreachable = true;
        factory.Site().Add(Url(path), fake);
        return Url(path);
    }
    std::string AddHanging(const std::string& path) override {
        browser::FakePage fake;
        fake.hangs = true;
        factory.Site().Add(Url(path), fake);
        return Url(path);
    }
    // There is no request to wait for, so a test that waits for the fetch to begin goes straight
    // on.
    bool Fetching(const std::string&) const override { return true; }
    // The fake fires the same event for a link and for a script, so the last argument is not used.
    void OpenNewWindow(browser::BrowserControl& control, const std::string& url, bool) override {
        if (auto* const fake = dynamic_cast<browser::FakeBrowserControl*>(&control)) {
            fake->FireNewWindow(url);
        }
    }
    void KillPageProcess(browser::BrowserControl& control) override {
        if (auto* const fake = dynamic_cast<browser::FakeBrowserControl*>(&control)) {
            fake->Crash();
        }
    }

  private:
    static std::string Url(const std::string& path) { return "http://site.test" + path; }

    browser::FakeControlFactory factory;
};

class WebKitEngine : public TestEngine {
  public:
    browser::ControlFactory& Factory() override { return factory; }

    std::string AddPage(const std::string& path, const TestPage& page) override {
        server.RouteHtml(path, HtmlFor(page));
        return server.Url(path);
    }
    std::string AddUnreachable(const std::string& path) override {
        return testsupport::HttpServer::ClosedPortUrl(path);
    }
    std::string AddHanging(const std::string& path) override {
        testsupport::HttpResponse held;
        held.hold = true;
        server.Route(path, held);
        return server.Url(path);
    }
    // Requests are counted by path, so the server's prefix is taken off first. An address
    // elsewhere, such as one on a closed port, gives false.
    bool Fetching(const std::string& url) const override {
        const auto prefix = server.Url("");
        return url.starts_with(prefix) && server.RequestCount(url.substr(prefix.size())) > 0;
    }
    void OpenNewWindow(browser::BrowserControl& control, const std::string& url,
                       bool byLink) override {
        auto* const webkit = dynamic_cast<browser::WebKitControl*>(&control);
        if (webkit == nullptr) {
            return;
        }
        // The address goes into a script literal as it stands, so it must contain no single quote
        // or backslash.
        const std::string quoted = "'" + url + "'";
        webkit->RunScript(byLink ? "const a = document.createElement('a'); a.href = " + quoted +
                                       "; a.target = '_blank'; document.body.appendChild(a); "
                                       "a.click();"
                                 : "window.open(" + quoted + ");");
    }
    // The control is not used: every web process of this program is killed, so pages in other
    // controls go down as well.
    void KillPageProcess(browser::BrowserControl&) override { KillWebProcesses(); }

  private:
    // Declared before the factory, so it is destroyed after it.
    testsupport::HttpServer server;
    browser::WebKitFactory factory;
};

// Parent of each process, from /proc/<pid>/stat ("pid (name) state ppid ...").
std::map<pid_t, pid_t> ParentsOfProcesses() {
    std::map<pid_t, pid_t> parents;
    // With an error code, failing to open /proc gives an empty range instead of an exception.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const auto name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        // A process may end after it was listed. The line is then empty, no parenthesis is found
        // and the entry is skipped.
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // The name may itself hold spaces or parentheses, so the last one ends it. From "42 (a) b)
        // S 7", the text two places on is "S 7", which gives parent 7.
        const auto close = line.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        parents[static_cast<pid_t>(std::stol(name))] = parent;
    }
    return parents;
}

bool IsWebProcess(pid_t pid) {
    std::error_code error;
    // The link is used because the name in stat is cut to 15 characters, one fewer than
    // WebKitWebProcess has. A link that cannot be read counts as no match.
    const auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
    return !error && exe.filename() == "WebKitWebProcess";
}

}  // namespace

int KillWebProcesses() {
    const auto parents = ParentsOfProcesses();
    std::set<pid_t> ours = {getpid()};
    // Descendants, found by sweeping until no new child turns up.
    for (bool grew = true; grew;) {
        // One sweep may not be enough, as the map is ordered by process id. If 10 is this program,
        // 30 its child and 20 the child of 30, the first sweep passes 20 before 30 is known, the
        // second adds it, and the third finds nothing and ends the loop.
        grew = false;
        for (const auto& [pid, parent] : parents) {
            if (ours.contains(parent) && ours.insert(pid).second) {
                grew = true;
            }
        }
    }
    int killed = 0;
    for (const pid_t pid : ours) {
        if (pid != getpid() && IsWebProcess(pid) && kill(pid, SIGKILL) == 0) {
            ++killed;
        }
    }
    return killed;
}

std::string HtmlFor(const TestPage& page) {
    std::string html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\">";
    if (!page.title.empty()) {
        html += "<title>" + page.title + "</title>";
    }
    html += "</head><body>" + page.body;
    for (const auto& frame : page.frames) {
        html += "<iframe src=\"" + frame + "\"></iframe>";
    }
    // The script comes last, so the body and the frame elements already exist when it runs.
    if (!page.script.empty()) {
        html += "<script>" + page.script + "</script>";
    }
    return html + "</body></html>";
}

std::unique_ptr<TestEngine> MakeTestEngine(EngineKind kind) {
    if (kind == EngineKind::Fake) {
        return std::make_unique<FakeEngine>();
    }
    return std::make_unique<WebKitEngine>();
}
