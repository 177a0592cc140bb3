// The text rules shared by every reader of URL text.
#include <gtest/gtest.h>

#include "platform/UrlText.h"

namespace {

// The scheme is expected in the case it was written in; empty means the text has none.
struct SchemeCase {
    const char* text;
    const char* scheme;
};

class SchemeTest : public testing::TestWithParam<SchemeCase> {};

TEST_P(SchemeTest, IsWhatStandsBeforeTheFirstColonWhenItCanBeAScheme) {
    EXPECT_EQ(platform::SchemeOf(GetParam().text), GetParam().scheme);
}

// A scheme starts with an ASCII letter and goes on with letters, digits, plus, dot or minus. So
// 1http, java script and 中文 give nothing although a colon follows, and localhost has no colon at
// all.
INSTANTIATE_TEST_SUITE_P(Cases, SchemeTest,
                         testing::Values(SchemeCase{"http://a.example/", "http"},
                                         SchemeCase{"View-Source:x", "View-Source"},
                                         SchemeCase{"svn+ssh://h/", "svn+ssh"},
                                         SchemeCase{"a.b-c:", "a.b-c"}, SchemeCase{":x", ""},
                                         SchemeCase{"1http://x", ""},
                                         SchemeCase{"java script:x", ""},
                                         SchemeCase{"localhost", ""}, SchemeCase{"", ""},
                                         SchemeCase{"中文:x", ""}));

// Bytes of non-ASCII letters must pass through unchanged, so Ä stays a capital.
TEST(UrlTextTest, LowerCaseTouchesOnlyAsciiLetters) {
    EXPECT_EQ(platform::AsciiLower("JavaScript:ÄÖ 中文 Z9"), "javascript:ÄÖ 中文 z9");
}

// A second argument replaces the default set of blanks: with space and tab alone, the newlines at
// the ends stop the trimming at once.
TEST(UrlTextTest, TrimTakesOnlyTheBlanksAround) {
    EXPECT_EQ(platform::TrimBlanks(" \t\r\n a b \v\f"), "a b");
    EXPECT_EQ(platform::TrimBlanks(" \t "), "");
    EXPECT_EQ(platform::TrimBlanks("\n x \n", " \t"), "\n x \n");
}

}  // namespace
