/*
 * Checks that one user gesture admits one new window: gestures do not accumulate, and a request
 * the engine does not attribute to the user is refused without using the gesture up.
 */
#include <gtest/gtest.h>

#include "browser/PopupGate.h"

namespace {

TEST(PopupGateTest, OneNewWindowPerGesture) {
    browser::PopupGate gate;
    EXPECT_FALSE(gate.Allow(true)) << "no gesture yet";
    gate.UserGesture();
    EXPECT_TRUE(gate.Allow(true));
    for (int i = 0; i < 199; ++i) {
        EXPECT_FALSE(gate.Allow(true)) << i;
    }
    gate.UserGesture();
    gate.UserGesture();
    EXPECT_TRUE(gate.Allow(true));
    EXPECT_FALSE(gate.Allow(true)) << "gestures do not add up";
}

TEST(PopupGateTest, RequestsTheEngineDoesNotCountAsTheUsersAreRefused) {
    browser::PopupGate gate;
    gate.UserGesture();
    EXPECT_FALSE(gate.Allow(false));
    // A refused request leaves the gesture for the user's own request.
    EXPECT_TRUE(gate.Allow(true));
}

}  // namespace
