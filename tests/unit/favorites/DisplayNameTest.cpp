/*
 * Checks by table how raw bytes become text fit to show and how a long text is shortened to a
 * number of characters. Bytes that are no UTF-8 are read as GBK, and only if that fails too are
 * they replaced one by one.
 */
#include "favorites/DisplayName.h"

#include <gtest/gtest.h>

#include <string>

namespace favorites {
namespace {

TEST(DisplayNameTest, ShowsUtf8AsItIsGbkAsTextAndDropsWritingDirectionControls) {
    const struct {
        const char* name;
        std::string bytes;
        std::string shown;
    } cases[] = {
        {"UTF-8", "名字 & Co", "名字 & Co"},
        {"GBK", "\xC3\xFB\xD7\xD6GBK", "名字GBK"},
        {"neither: each stray byte shown as U+FFFD", "a\xFF\xFFz", "a\xEF\xBF\xBD\xEF\xBF\xBDz"},
        {"right-to-left override", "\u202Egpj.exe", "gpj.exe"},
        {"embeddings, isolates and marks",
         "a\u202Ab\u202Bc\u202Cd\u202De\u2066f\u2067g\u2068h\u2069i\u200Ej\u200Fk\u061Cl",
         "abcdefghijkl"},
        {"right-to-left text itself stays", "שלום.url", "שלום.url"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DisplayName(c.bytes), c.shown);
    }
}

// The ellipsis counts towards the limit and an odd remainder favours the front: a limit of 6
// leaves five characters, three before and two after. Emoji count as one character.
TEST(DisplayNameTest, ShortensALongTextInTheMiddleBetweenCharacters) {
    const struct {
        std::string text;
        std::size_t limit;
        std::string shortened;
    } cases[] = {
        {"abcdef", 6, "abcdef"},
        {"abcdefg", 6, "abc…fg"},
        {"一二三四五六七八九十", 5, "一二…九十"},
        {"a😀b😀c😀d", 4, "a😀…d"},
        {"", 3, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ShortenInMiddle(c.text, c.limit), c.shortened);
    }
}

}  // namespace
}  // namespace favorites
