#include "tests/support/common/WxTestEnvironment.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdlib>
#include <memory>

#include "tests/support/common/WxAssert.h"

namespace testsupport {
namespace {

wxFrame* frame = nullptr;
std::string home;
std::unique_ptr<wxEventLoopBase> loop;

class TestApp : public wxApp {
  public:
    bool OnInit() override { return true; }
};

std::string MakeHome() {
    char pattern[] = "/tmp/tabrino-test-XXXXXX";
    const char* const made = mkdtemp(pattern);
    return made != nullptr ? made : "";
}

void UseDir(const char* variable, const std::string& path) {
    wxFileName::Mkdir(wxString::FromUTF8(path), 0700, wxPATH_MKDIR_FULL);
    setenv(variable, path.c_str(), 1);
}

}  // namespace

WxTestEnvironment::WxTestEnvironment(int& argc, char** argv) : argc(argc), argv(argv) {}

void WxTestEnvironment::SetUp() {
    home = MakeHome();
    ASSERT_FALSE(home.empty()) << "cannot make a temporary directory";
    UseDir("XDG_CONFIG_HOME", home + "/config");
    UseDir("XDG_DATA_HOME", home + "/data");
    UseDir("XDG_CACHE_HOME", home + "/cache");
    UseDir("XDG_RUNTIME_DIR", home + "/runtime");
    setenv("GDK_BACKEND", "x11", 1);
    // No accessibility bus runs beside the test display.
    setenv("NO_AT_BRIDGE", "1", 1);
    // Web processes outlive the test's last step and would write into the removed home.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "GUI tests need an X display in DISPLAY";

    wxApp::SetInstance(std::make_unique<TestApp>().release());
    ASSERT_TRUE(wxEntryStart(argc, argv)) << "cannot start wx on the display";
    FailTestsOnWxAssert();
    ASSERT_TRUE(wxTheApp->CallOnInit());
    // A message box would wait for a click that never comes; the output is read instead.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    loop = std::make_unique<wxGUIEventLoop>();
    wxEventLoopBase::SetActive(loop.get());

    frame = new wxFrame(nullptr, wxID_ANY, "tests", wxDefaultPosition, wxSize(800, 600));
    frame->Show();
    // The first window of a program may go on screen only once the window manager has told
    // its frame, and under load that is long after: it would then take the keyboard from a
    // test's own window. The tests begin once the window manager has made it the active one.
    PumpUntil([] { return frame->IsActive(); });
}

void WxTestEnvironment::TearDown() {
    if (frame != nullptr) {
        // wx deletes it at clean-up.
        frame->Destroy();
        frame = nullptr;
    }
    wxEventLoopBase::SetActive(nullptr);
    loop.reset();
    wxEntryCleanup();
    if (!home.empty()) {
        wxFileName::Rmdir(wxString::FromUTF8(home), wxPATH_RMDIR_RECURSIVE);
    }
}

wxFrame* WxTestEnvironment::Frame() {
    return frame;
}

const std::string& WxTestEnvironment::HomeDir() {
    return home;
}

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return done();
        }
        wxTheApp->ProcessPendingEvents();
        if (wxEventLoopBase* const active = wxEventLoopBase::GetActive()) {
            active->DispatchTimeout(10);
        }
        // Windows lay themselves out and repaint in idle time, as under a running main loop.
        wxTheApp->ProcessIdle();
    }
    return true;
}

}  // namespace testsupport
