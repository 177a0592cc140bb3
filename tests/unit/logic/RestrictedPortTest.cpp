#include <gtest/gtest.h>

#include "browser/RestrictedPort.h"

namespace {

struct Case {
    const char* url;
    bool restricted;
};

class RestrictedPortTest : public testing::TestWithParam<Case> {};

TEST_P(RestrictedPortTest, FollowsTheEngine) {
    EXPECT_EQ(browser::IsOnRestrictedPort(GetParam().url), GetParam().restricted) << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RestrictedPortTest,
    testing::Values(
        // The ends of the list and ports in between.
        Case{"http://127.0.0.1:1/", true}, Case{"http://127.0.0.1:0/", true},
        Case{"http://127.0.0.1:10080/x", true}, Case{"https://example.org:6000/", true},
        Case{"http://example.org:25", true}, Case{"http://example.org:6697?q", true},
        Case{"http://example.org:139#top", true}, Case{"HTTP://EXAMPLE.ORG:22/", true},
        Case{"http://user:pw@example.org:23/", true}, Case{"http://[::1]:1/", true},
        // Ports next to listed ones, the usual ones and none.
        Case{"http://127.0.0.1:2/", false}, Case{"http://127.0.0.1:8000/", false},
        Case{"http://127.0.0.1:10081/", false}, Case{"http://127.0.0.1:65535/", false},
        Case{"https://example.org:443/", false}, Case{"http://example.org/", false},
        Case{"http://[::1]/", false}, Case{"http://user:1@example.org/", false},
        Case{"http://example.org/a:1", false}, Case{"http://example.org/?port=:25", false},
        // A port that is no number is no port.
        Case{"http://example.org:/", false}, Case{"http://example.org:1x/", false},
        Case{"http://example.org:99999999999/", false},
        // Schemes with their own use of a port, and addresses without any.
        Case{"ftp://example.org:21/", false}, Case{"ftp://example.org:25/", true},
        Case{"file://host:1/etc/hosts", false}, Case{"about:blank", false},
        Case{"mailto:a@b:25", false}, Case{"", false}));

}  // namespace
