#include <gtest/gtest.h>

#include <memory>

#include "tests/support/common/WxTestEnvironment.h"

// The main of GUI test programs: GoogleTest inside the wx test environment.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(
        std::make_unique<testsupport::WxTestEnvironment>(argc, argv).release());
    return RUN_ALL_TESTS();
}
