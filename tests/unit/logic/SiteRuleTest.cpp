// Which pages may share a web process: the site of an address, and the open page to join.
#include <gtest/gtest.h>

#include "browser/SiteRule.h"

namespace {

using browser::PageToJoin;
using browser::ProcessPage;
using browser::SiteOf;

// The name becomes part of the generated test's name, so it must be unique in the list and hold
// letters, digits or underscores. An empty site is the expected answer for an address that belongs
// to no site.
struct SiteCase {
    const char* name;
    const char* url;
    const char* site;
};

class SiteOfTest : public testing::TestWithParam<SiteCase> {};

TEST_P(SiteOfTest, IsTheSchemeAndRegistrableDomain) {
    EXPECT_EQ(SiteOf(GetParam().url), GetParam().site);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SiteOfTest,
    testing::Values(
        SiteCase{"Subdomain", "https://www.example.com/a?b#c", "https://example.com"},
        SiteCase{"SuffixOfTwoLabels", "http://a.b.example.co.uk/", "http://example.co.uk"},
        SiteCase{"PrivateSuffix", "https://user.github.io/x", "https://user.github.io"},
        SiteCase{"HostThatIsASuffix", "https://github.io/", "https://github.io"},
        SiteCase{"PortIsNoPart", "http://127.0.0.1:8080/a", "http://127.0.0.1"},
        SiteCase{"Localhost", "http://localhost:3/", "http://localhost"},
        SiteCase{"IpAddressWhole", "http://10.1.2.3/", "http://10.1.2.3"},
        SiteCase{"Ipv6", "http://[::1]:80/", "http://::1"},
        SiteCase{"CaseAndFinalDot", "HTTPS://WWW.Example.COM./", "https://example.com"},
        SiteCase{"UserInfo", "http://me:pw@www.example.com:1/", "http://example.com"},
        SiteCase{"NoPath", "http://example.com", "http://example.com"},
        SiteCase{"SchemesDiffer", "https://example.com", "https://example.com"},
        SiteCase{"NoHost", "http:///a", ""}, SiteCase{"NotHierarchical", "http:example.com", ""},
        SiteCase{"OwnPages", "tabrino://start", ""}, SiteCase{"Blank", "about:blank", ""},
        SiteCase{"File", "file:///tmp/a.html", ""}, SiteCase{"Empty", "", ""}),
    [](const testing::TestParamInfo<SiteCase>& info) { return std::string(info.param.name); });

TEST(SiteOfTest, TellsSchemesApart) {
    EXPECT_NE(SiteOf("http://example.com/"), SiteOf("https://example.com/"));
}

// The expected join is an index into pages, not a process number, and nullopt means no page can be
// joined. Each page gives its site, its process and, where a third value is true, that the process
// is gone.
struct JoinCase {
    const char* name;
    std::vector<ProcessPage> pages;
    const char* site;
    std::optional<std::size_t> join;
};

class PageToJoinTest : public testing::TestWithParam<JoinCase> {};

TEST_P(PageToJoinTest, PicksAPageOfTheSiteInARunningProcessBelowTheCap) {
    // The cap of 3 is passed here to keep the page lists short.
    EXPECT_EQ(PageToJoin(GetParam().pages, GetParam().site, 3), GetParam().join);
}

const char* const kA = "http://a.test";
const char* const kB = "http://b.test";

// In FullThenRoom process 1 already has three pages, so the answer is index 3, the page in process
// 2. GoneBesideLive skips index 0 although its site matches. A process that also holds another
// site is refused, while pages of other sites in other processes don't matter.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageToJoinTest,
    testing::Values(
        JoinCase{"NoPages", {}, kA, std::nullopt}, JoinCase{"SameSite", {{kB, 1}, {kA, 2}}, kA, 1},
        JoinCase{"OnlyOtherSites", {{kB, 1}, {kB, 2}}, kA, std::nullopt},
        JoinCase{"NoSite", {{"", 1}}, "", std::nullopt},
        JoinCase{"ProcessGone", {{kA, 1, true}}, kA, std::nullopt},
        JoinCase{"GoneBesideLive", {{kA, 1, true}, {kA, 2}}, kA, 1},
        JoinCase{"Full", {{kA, 1}, {kA, 1}, {kA, 1}}, kA, std::nullopt},
        JoinCase{"FullThenRoom", {{kA, 1}, {kA, 1}, {kA, 1}, {kA, 2}}, kA, 3},
        JoinCase{"BelowCap", {{kA, 1}, {kA, 1}}, kA, 0},
        JoinCase{"ProcessAlsoHoldsAnotherSite", {{kA, 1}, {kB, 1}}, kA, std::nullopt},
        JoinCase{"OtherSitesCountTowardsNothingElsewhere", {{kB, 1}, {kB, 1}, {kA, 2}}, kA, 2}),
    [](const testing::TestParamInfo<JoinCase>& info) { return std::string(info.param.name); });

TEST(PageToJoinTest, CapsAtSixByDefault) {
    // One page below the default cap there is still room, and the first page, index 0, is chosen.
    // One more page in process 7 fills it. Building the list from the constant keeps both sides of
    // the limit tested if it changes.
    std::vector<ProcessPage> pages(browser::kViewsPerProcess - 1, ProcessPage{kA, 7});
    EXPECT_EQ(PageToJoin(pages, kA), 0u);
    pages.push_back({kA, 7});
    EXPECT_EQ(PageToJoin(pages, kA), std::nullopt);
}

}  // namespace
