#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>

// Runs the tests inside an initialised wx GUI application, which needs an X display.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    wxApp::SetInstance(new wxApp);  // wx deletes the instance at clean-up
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "res_tests: cannot start wx; is DISPLAY set to a running X server?\n");
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    wxEntryCleanup();
    return result;
}
