/*
 * Pins down three text helpers with inputs and their exact results: appending a code point as
 * UTF-8, cutting text at a byte limit and escaping text for HTML. The first two run through tables
 * that sit on the edges of the rules, and the last compares whole strings.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/HtmlEscape.h"
#include "platform/Utf8.h"

namespace {

TEST(AppendUtf8Test, EncodesScalarValuesAndReplacesTheRest) {
    struct Case {
        char32_t code;
        std::string bytes;
    };
    // The values sit on both sides of each length step: 0x7F takes one byte and 0x80 two, 0x7FF
    // two and 0x800 three, 0xFFFF three and 0x10000 four. Surrogates and values above 0x10FFFF
    // become U+FFFD.
    const Case cases[] = {
        {U'\0', std::string(1, '\0')},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {U'中', "\xE4\xB8\xAD"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0xD800, "\xEF\xBF\xBD"},
        {0xDFFF, "\xEF\xBF\xBD"},
        {0x110000, "\xEF\xBF\xBD"},
        {0xFFFFFFFF, "\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        // The x already there shows that the bytes are appended and nothing is overwritten.
        std::string out = "x";
        platform::AppendUtf8(out, c.code);
        EXPECT_EQ(out, "x" + c.bytes) << std::hex << static_cast<unsigned long>(c.code);
        EXPECT_TRUE(platform::IsValidUtf8(out));
    }
}

TEST(Utf8PrefixTest, CutsBetweenCharactersAtOrBelowTheLimit) {
    struct Case {
        std::string text;
        std::size_t limit;
        std::string prefix;
    };
    // Limits count bytes. Each Chinese character takes three, so a limit of 5 falls inside the
    // second one and leaves 3 bytes. The literals are split before the b because a hex escape
    // would swallow it as another digit.
    const Case cases[] = {
        {"abc", 5, "abc"},
        {"abc", 3, "abc"},
        {"abc", 2, "ab"},
        {"abc", 0, ""},
        {"中文", 6, "中文"},
        {"中文", 5, "中"},
        {"中文", 3, "中"},
        {"中文", 2, ""},
        {"a\xF0\x9F\x98\x80"
         "b",
         4, "a"},
        {"a\xF0\x9F\x98\x80"
         "b",
         5, "a\xF0\x9F\x98\x80"},
        // Bytes that are no UTF-8 are cut where they stand.
        {"\xFF\xFE\xFD", 2, "\xFF\xFE"},
        {"\x80\x80\x80", 2, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::Utf8Prefix(c.text, c.limit), c.prefix) << c.text << " " << c.limit;
    }
}

TEST(HtmlEscapeTest, LeavesNothingThatOpensATagOrEndsAnAttribute) {
    // The ampersand of an existing entity is escaped again, so the text shows as it was typed.
    EXPECT_EQ(platform::HtmlEscape(R"(<a href="x" title='y'>&amp;</a>)"),
              "&lt;a href=&quot;x&quot; title=&#39;y&#39;&gt;&amp;amp;&lt;/a&gt;");
    EXPECT_EQ(platform::HtmlEscape("收藏 plain"), "收藏 plain");
    EXPECT_EQ(platform::HtmlEscape(""), "");
}

}  // namespace
