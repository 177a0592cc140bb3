#include <gtest/gtest.h>
#include <wx/init.h>

#include "tests/support/common/WxAssert.h"

// The main of test programs that use wxBase without a display.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const wxInitializer toolkit;
    if (!toolkit.IsOk()) {
        return 1;
    }
    testsupport::FailTestsOnWxAssert();
    return RUN_ALL_TESTS();
}
