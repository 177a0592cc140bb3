#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>

#include <cstdio>
#include <memory>

#include "tests/support/common/WxAssert.h"

namespace {

class BareTestApp : public wxApp {
  public:
    bool OnInit() override { return true; }
};

}  // namespace

// The main of GUI test programs that make their own windows: an initialised wx application on
// the X display named by DISPLAY, with an active event loop as in the running program.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    wxApp::SetInstance(std::make_unique<BareTestApp>().release());  // wx deletes it at clean-up
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "%s: cannot start wx; is DISPLAY set to a running X server?\n",
                     argc > 0 ? argv[0] : "tests");
        return 1;
    }
    testsupport::FailTestsOnWxAssert();
    int result = 0;
    {
        wxGUIEventLoop loop;
        const wxEventLoopActivator active(&loop);
        result = RUN_ALL_TESTS();
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
