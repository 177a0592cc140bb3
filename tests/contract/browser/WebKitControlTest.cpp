/*
 * Drives the real WebKit control in a wxWidgets frame against pages from a local server. A test
 * typically makes a control, navigates, pumps the event loop until the recorder has seen an
 * expected event, and only then inspects source, history, log or cookie database. The recorder's
 * log keeps growing within a test, so a test that awaits the same title twice must clear it in
 * between. Some tests also rely on the xdotool and openssl commands.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/frame.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "browser/BrowserSettings.h"
#include "browser/webkit/WebKitControl.h"
#include "browser/webkit/WebKitFactory.h"
#include "platform/SessionFile.h"
#include "platform/XdgDirs.h"
#include "tests/contract/browser/EventRecorder.h"
#include "tests/contract/browser/TestEngines.h"
#include "tests/support/common/HttpServer.h"
#include "tests/support/common/WxTestEnvironment.h"

using testsupport::PumpUntil;

// POSIX leaves it to the program to declare this. It is passed on so that the spawned server gets
// the same environment, including PATH.
extern char** environ;

namespace {

// The diagnostic log is opened on first use, so it is named before anything runs.
const std::string kDiagLog = [] {
    // The process id keeps test programs that run at the same time from writing to one log.
    auto path = std::filesystem::temp_directory_path() /
                ("tabrino-webkit-test-" + std::to_string(getpid()) + ".log");
    setenv("TABRINO_DIAG_LOG", path.c_str(), 1);
    // An atexit handler cannot capture anything, so it gets the path back from the environment
    // variable.
    std::atexit([] { std::filesystem::remove(std::getenv("TABRINO_DIAG_LOG")); });
    return path.string();
}();

// A file that cannot be opened reads as empty, so a missing log shows up as a failed search for
// its text.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every test gets a fresh server, factory and recorder. Controls are locals of the test bodies, so
// they are gone before the recorder they report to is destroyed.
class WebKitControlTest : public ::testing::Test {
  protected:
    std::unique_ptr<browser::BrowserControl> Make() {
        return factory.Create(testsupport::WxTestEnvironment::Frame(), recorder);
    }
    std::optional<std::string> SourceOf(browser::BrowserControl& control) {
        // The outer level tells whether the callback has run, the inner one whether there was a
        // source. With a single level, the answer "no source" would look like no answer yet. After
        // a timeout the check fails and the caller gets an empty result.
        std::optional<std::optional<std::string>> source;
        control.GetDocumentSource([&](std::optional<std::string> text) { source = text; });
        EXPECT_TRUE(PumpUntil([&] { return source.has_value(); }));
        return source.value_or(std::nullopt);
    }
    bool WaitForTitle(const std::string& title) {
        return PumpUntil([&] { return recorder.Saw("TitleChange " + title); });
    }

    testsupport::HttpServer server;
    browser::WebKitFactory factory;
    EventRecorder recorder;
};

TEST_F(WebKitControlTest, SourceIsConvertedFromTheCharsetTheServerNamed) {
    // "中文" in GBK, named by the header on one page and by a <meta> on the other.
    const std::string gbk = "\xD6\xD0\xCE\xC4";
    testsupport::HttpResponse byHeader;
    byHeader.contentType = "text/html; charset=GBK";
    byHeader.body = "<html><head><title>" + gbk + "</title></head><body>" + gbk + "</body></html>";
    server.Route("/header", byHeader);
    testsupport::HttpResponse byMeta;
    byMeta.contentType = "text/html";
    byMeta.body = "<html><head><meta charset=\"gb2312\"><title>" + gbk + "</title></head></html>";
    server.Route("/meta", byMeta);

    for (const auto& [path, expected] : std::vector<std::pair<std::string, std::string>>{
             {"/header", "<html><head><title>中文</title></head><body>中文</body></html>"},
             {"/meta", "<html><head><meta charset=\"gb2312\"><title>中文</title></head></html>"}}) {
        SCOPED_TRACE(path);
        // Both pages have the same title, so without this the second wait would be satisfied by
        // the first page's event.
        recorder.log.clear();
        const auto control = Make();
        control->Navigate2(server.Url(path));
        ASSERT_TRUE(WaitForTitle("中文")) << "the engine reads the charset too";
        // Only the encoding changes: the meta tag still says gb2312 in the converted text.
        EXPECT_EQ(SourceOf(*control), expected);
    }
}

TEST_F(WebKitControlTest, StartPageSearchesWithTheSearchPage) {
    server.RouteHtml("/s", "<title>Results</title>");
    // The request tells which way the words went. A form sent directly writes the space as a plus,
    // giving q=a+b, while the relay writes it as %20 and keeps the extra parameter.
    struct Case {
        std::string template_;
        std::string request;
    };
    // The plain kind of search page takes the form as it is; any other goes through the relay.
    for (const auto& [searchPage, request] :
         {Case{"/s?q=%s", "/s?q=a+b"}, Case{"/s?q=%s&from=start", "/s?q=a%20b&from=start"}}) {
        SCOPED_TRACE(searchPage);
        browser::BrowserSettings settings;
        settings.searchPage = server.Url(searchPage);
        // The control is handed no settings, so the search page has to be saved before the start
        // page is opened.
        ASSERT_TRUE(settings.Save());
        recorder.log.clear();
        const auto control = Make();
        auto* const webkit = dynamic_cast<browser::WebKitControl*>(control.get());
        ASSERT_NE(webkit, nullptr);
        control->GoHome();
        ASSERT_TRUE(WaitForTitle("Tabrino 起始页"));
        webkit->RunScript(
            "document.querySelector('input[type=search]').value = 'a b'; "
            "document.querySelector('form').submit();");
        ASSERT_TRUE(WaitForTitle("Results"));
        EXPECT_EQ(server.RequestCount(request), 1)
            << ::testing::PrintToString(server.RequestedPaths());
    }
}

TEST_F(WebKitControlTest, TwentyEntriesOfHistoryAreKeptWellWithinTheirBound) {
    const auto control = Make();
    std::string last;
    for (int n = 1; n <= 20; ++n) {
        // The long query makes each entry larger than a short address would. The route is
        // registered without it, because the server matches on the path alone.
        const std::string path = "/entry-" + std::to_string(n) + "?" + std::string(200, 'q');
        server.RouteHtml(path.substr(0, path.find('?')),
                         "<title>Entry " + std::to_string(n) + "</title>");
        last = server.Url(path);
        control->Navigate2(last);
        // Each load is awaited before the next begins, so that no navigation cuts off the one
        // before. The titles differ, so the log need not be cleared.
        ASSERT_TRUE(WaitForTitle("Entry " + std::to_string(n)));
    }
    const std::string state = control->GetHistoryState();
    ::testing::Test::RecordProperty("history_state_bytes", static_cast<int>(state.size()));
    // Twenty long entries must take less than a sixteenth of the bound. Multiplying the size
    // avoids the rounding a division would bring.
    EXPECT_LT(state.size() * 16, platform::kMaxHistoryStateBytes) << state.size();

    // A separate recorder is needed, since the first one has already seen the last page complete
    // in the original control.
    EventRecorder restoredEvents;
    const auto restored = factory.Create(testsupport::WxTestEnvironment::Frame(), restoredEvents);
    ASSERT_TRUE(restored->RestoreHistoryState(state));
    EXPECT_TRUE(PumpUntil([&] { return restoredEvents.Saw("DocumentComplete " + last); }));
    // Saving a restored history gives the same bytes, so repeated saving and restoring does not
    // alter or enlarge it.
    EXPECT_EQ(restored->GetHistoryState(), state);
}

TEST_F(WebKitControlTest, StatusTextFollowsThePointerOverLinks) {
    // Without a margin and at full height, the link covers the page, so the exact spot of the
    // pointer does not matter.
    server.RouteHtml("/link",
                     "<title>Link</title><body style=\"margin:0\"><a href=\"/target\" "
                     "style=\"display:block;height:100vh\">everywhere</a></body>");
    const auto control = Make();
    control->Navigate2(server.Url("/link"));
    ASSERT_TRUE(WaitForTitle("Link"));

    // The pointer goes over the page, then off the window altogether. Other test programs may
    // share the display and cover our window, so it is raised and the pointer moved again
    // until the page has seen it.
    const std::string frame =
        "$(xdotool search --all --pid " + std::to_string(getpid()) + " --name '^tests$' | head -1)";
    const std::string link = "StatusTextChange " + server.Url("/target");
    bool overLink = false;
    for (int attempt = 0; attempt < 5 && !overLink; ++attempt) {
        // The spot moves from 100 to 180 in steps of 20, so each attempt is a real movement even
        // if the pointer stayed where the last one left it.
        const std::string spot = std::to_string(100 + 20 * attempt);
        std::system(("xdotool windowraise " + frame + " mousemove --window " + frame + " " + spot +
                     " " + spot + " >/dev/null 2>&1")
                        .c_str());
        overLink = PumpUntil([&] { return recorder.Saw(link); }, std::chrono::seconds(3));
    }
    EXPECT_TRUE(overLink);
    ASSERT_EQ(std::system("xdotool mousemove 1279 1023"), 0);
    // Off the link the status text becomes empty, so nothing follows the space in the awaited
    // entry.
    EXPECT_TRUE(PumpUntil([&] { return recorder.Saw("StatusTextChange "); }));
}

TEST_F(WebKitControlTest, CrashIsLoggedAndTheProgramGoesOn) {
    server.RouteHtml("/page", "<title>Alive</title>");
    const auto control = Make();
    control->Navigate2(server.Url("/page"));
    // The page must have loaded first, so that there is a web process to kill.
    ASSERT_TRUE(WaitForTitle("Alive"));

    // Zero would mean that nothing was killed, and the rest of the test would show nothing about a
    // crash.
    ASSERT_GT(KillWebProcesses(), 0);
    ASSERT_TRUE(WaitForTitle("此网页的进程意外终止"));
    EXPECT_NE(ReadFile(kDiagLog).find("\"event\":\"web-process-terminated\""), std::string::npos);
    // Asking for the source again shows that the control still answers, now with the program's own
    // page and its reload text.
    const auto page = SourceOf(*control);
    ASSERT_TRUE(page.has_value());
    EXPECT_NE(page->find("重新加载"), std::string::npos);
}

TEST_F(WebKitControlTest, CookiesAreKeptOnDisk) {
    testsupport::HttpResponse setsCookie;
    setsCookie.body = "<title>Cookie</title>";
    // Max-Age makes the cookie persistent. Without it, it would be a session cookie, which is not
    // meant to outlast the program.
    setsCookie.headers = {{"Set-Cookie", "visit=yes; Max-Age=3600; Path=/"}};
    server.Route("/cookie", setsCookie);
    const auto control = Make();
    control->Navigate2(server.Url("/cookie"));
    ASSERT_TRUE(WaitForTitle("Cookie"));

    const auto database = platform::ProfileDir(platform::DataHome()) + "/Tabrino/cookies.sqlite";
    // Polled, because the cookie may reach the disk later than the title arrives. Each try opens
    // the database anew and read-only, so a file that does not exist yet is not created and just
    // counts as not found.
    const auto storedCookie = [&] {
        sqlite3* db = nullptr;
        bool found = false;
        if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* query = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT value FROM moz_cookies WHERE name = 'visit'", -1,
                                   &query, nullptr) == SQLITE_OK) {
                found = sqlite3_step(query) == SQLITE_ROW &&
                        std::string(reinterpret_cast<const char*>(sqlite3_column_text(query, 0))) ==
                            "yes";
            }
            // Finalizing a null statement does nothing, so a failed prepare needs no branch of its
            // own. It must come before the close, which refuses while a statement is open.
            sqlite3_finalize(query);
        }
        // Done even if opening failed, since SQLite usually hands out a handle in that case too.
        sqlite3_close(db);
        return found;
    };
    EXPECT_TRUE(PumpUntil(storedCookie)) << database;
}

// An HTTPS server with a self-made certificate, from the openssl command.
class SelfSignedServer {
  public:
    SelfSignedServer() {
        const auto dir = testsupport::WxTestEnvironment::HomeDir();
        key = dir + "/key.pem";
        cert = dir + "/cert.pem";
        // The key is left without a passphrase, so the server can start without asking for one. If
        // the command fails, the constructor returns with no process and the test is skipped.
        const std::string make =
            "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost -keyout " + key +
            " -out " + cert + " >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0) {
            return;
        }
        const auto url = testsupport::HttpServer::ClosedPortUrl("/");
        port = url.substr(url.rfind(':') + 1, url.size() - url.rfind(':') - 2);
        const std::string accept = "127.0.0.1:" + port;
        std::vector<const char*> argv = {"openssl", "s_server",     "-quiet", "-www",
                                         "-accept", accept.c_str(), "-cert",  cert.c_str(),
                                         "-key",    key.c_str(),    nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Both output streams of the server are discarded, so they do not mix with the test
        // output.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&pid, "openssl", &actions, nullptr, const_cast<char**>(argv.data()),
                         environ) != 0) {
            // After a failed spawn the value of pid is unspecified, so it is reset to mean that no
            // server runs.
            pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~SelfSignedServer() {
        // The check matters beyond skipping work: kill with -1 would signal every process this
        // user may signal. Waiting after the signal reaps the child.
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    // True as soon as the process was spawned, which is before it listens. Accepting must follow,
    // and only when this is true, since the port may otherwise be empty and stoi would throw.
    bool Started() const { return pid > 0; }
    bool Accepting() const {
        // Every try takes a new socket, as one whose connect has failed cannot portably be used
        // again.
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(std::stoi(port)));
        const bool connected =
            connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(fd);
        return connected;
    }
    std::string Url() const { return "https://127.0.0.1:" + port + "/"; }

  private:
    std::string key;
    std::string cert;
    std::string port;
    pid_t pid = -1;
};

TEST_F(WebKitControlTest, BadCertificateShowsWhyAndNeverTheSite) {
    SelfSignedServer tls;
    if (!tls.Started()) {
        GTEST_SKIP() << "needs the openssl command";
    }
    ASSERT_TRUE(PumpUntil([&] { return tls.Accepting(); }));
    const auto control = Make();
    control->Navigate2(tls.Url());
    ASSERT_TRUE(WaitForTitle("此连接不安全"));
    // The control reports the address that was asked for, although the page on show is the
    // program's own.
    EXPECT_EQ(control->GetLocationURL(), tls.Url());
    const auto page = SourceOf(*control);
    ASSERT_TRUE(page.has_value());
    EXPECT_NE(page->find("网站的证书不是由受信任的机构颁发的。"), std::string::npos);
    // With -www, openssl answers with a status page that repeats its command line, so this word
    // would reveal the site's own content.
    EXPECT_EQ(page->find("s_server"), std::string::npos) << "the site itself must not show";
}

}  // namespace
