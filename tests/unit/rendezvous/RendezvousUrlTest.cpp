/*
 * Checks how a URL that was handed over becomes one to open: well-formed UTF-8 passes unchanged,
 * stray bytes are percent-encoded, and script URLs yield no value. Utf8SequenceLength is tested
 * first on single sequences, and the UrlToOpen tests then cover whole strings.
 */
#include "platform/RendezvousUrl.h"

#include <gtest/gtest.h>

#include "platform/Utf8.h"

namespace platform {
namespace {

TEST(Utf8SequenceLengthTest, AcceptsOnlyWellFormedSequences) {
    struct Case {
        const char* what;
        std::string_view bytes;
        std::size_t length;
    };
    // A length of 0 means that no well-formed sequence starts here. The upper limit is tested from
    // both sides: F4 8F BF BF is U+10FFFF and counts 4, while F4 90 80 80 would be U+110000 and
    // counts 0.
    const Case cases[] = {
        {"ASCII", "a", 1},
        {"two bytes", "\xC3\xA9", 2},
        {"three bytes", "\xE4\xB8\xAD", 3},
        {"four bytes", "\xF0\x9F\x98\x80", 4},
        {"the last code point", "\xF4\x8F\xBF\xBF", 4},
        {"nothing", "", 0},
        {"a stray continuation byte", "\x80", 0},
        {"an overlong two-byte form", "\xC0\xAF", 0},
        {"an overlong three-byte form", "\xE0\x80\xAF", 0},
        {"an overlong four-byte form", "\xF0\x80\x80\xAF", 0},
        {"a surrogate", "\xED\xA0\x80", 0},
        {"past U+10FFFF", "\xF4\x90\x80\x80", 0},
        {"a lead byte no sequence has", "\xFF", 0},
        {"a cut sequence", "\xE4\xB8", 0},
        {"a lead followed by ASCII", "\xE4\x41\x41", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Utf8SequenceLength(c.bytes), c.length);
    }
}

TEST(UrlToOpenTest, PercentEncodesBytesThatAreNotUtf8AndKeepsTheRest) {
    struct Case {
        std::string_view handedOver;
        std::string url;
    };
    // Only the bytes that fail are encoded, one by one: in C3 A9 C3 the first two form a character
    // and stay, and the lone last one becomes %C3. An existing %20 is not encoded again.
    const Case cases[] = {
        {"http://a/b?c=d%20e", "http://a/b?c=d%20e"},
        {"http://a/\xE4\xB8\xAD\xE6\x96\x87", "http://a/\xE4\xB8\xAD\xE6\x96\x87"},
        {"http://a/?q=\xFF\xFE", "http://a/?q=%FF%FE"},
        // GBK bytes for the same two characters.
        {"http://a/\xD6\xD0\xCE\xC4", "http://a/%D6%D0%CE%C4"},
        {"http://a/\xE4\xB8", "http://a/%E4%B8"},
        {"\xC3\xA9\xC3", "\xC3\xA9%C3"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(UrlToOpen(c.handedOver), c.url);
    }
}

TEST(UrlToOpenTest, RefusesScriptUrlsHoweverTheyAreWritten) {
    const std::string_view scripts[] = {
        "javascript:alert(1)",  "JavaScript:alert(1)", "  javascript:void(0)",
        "\x01\x1Fjavascript:x", "java\tscr\nipt:x",    "javascript:",
    };
    for (const std::string_view url : scripts) {
        SCOPED_TRACE(url);
        EXPECT_TRUE(IsScriptUrl(url));
        EXPECT_FALSE(UrlToOpen(url).has_value());
    }
    // Near misses that have to stay allowed: the scheme must stand at the start, be complete and
    // end in a colon, and a space inside it is not skipped the way a tab or line break is.
    const std::string_view others[] = {
        "http://a/javascript:x", "javascript",  "javascripts:x",
        "data:text/html,x",      "about:blank", "java script:x",
    };
    for (const std::string_view url : others) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(IsScriptUrl(url));
        EXPECT_TRUE(UrlToOpen(url).has_value());
    }
}

}  // namespace
}  // namespace platform
