#include "favorites/NameOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace favorites {
namespace {

int Sign(int value) {
    return (value > 0) - (value < 0);
}

struct OrderCase {
    const char* a;
    const char* b;
    int expected;  // sign of CompareNames(a, b)
};

TEST(NameOrderTest, ComparesAsTheCaseInsensitiveMultibyteOrderOfGb18030) {
    const OrderCase cases[] = {
        {"_a", "a", -1},  // an underscore sorts before letters: they count lower-case
        {"_a", "A", -1},         {"B", "b", 0},
        {"Readme", "rEADME", 0}, {"A", "b", -1},
        {"ab", "abc", -1},  // the text that ends first is the smaller
        {"", "a", -1},           {"", "", 0},
        {"啊", "吧", -1},                               // GBK B0A1 before B0C9: pinyin order
        {"吧", "啊", 1},         {"百度", "新浪", -1},  // B0D9 before D0C2
        {"zzz", "啊", -1},                              // ASCII before Chinese
        {"9", "啊", -1},         {"ａ", "Ａ", 0},  // full-width letters: the upper-case form counts
        {"α", "Α", 0},                             // Greek, as GBK holds both cases
        {"д", "Д", 0},                             // Cyrillic
        {"齄", "😀", -1},     // outside GBK: GB18030's four-byte form, after all of GBK
        {"\xFF", "a", 1},    // bytes that are not UTF-8 count as themselves
        {"\xB0", "啊", -1},  // a lone byte is smaller than the character it could start
        {"\xFFx", "\xFFX", 0},   {"x\xC3", "x\xC3\xA9", -1},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(Sign(CompareNames(c.a, c.b)), c.expected);
        EXPECT_EQ(Sign(CompareNames(c.b, c.a)), -c.expected);
        EXPECT_EQ(NameLess(c.a, c.b), c.expected < 0);
        EXPECT_EQ(Sign(MakeNameKey(c.a).compare(MakeNameKey(c.b))), c.expected);
    }
}

TEST(NameOrderTest, SortsAMixedListLikeGbkDoes) {
    std::vector<std::string> names = {"新浪", "b", "_x", "A", "百度", "Ｚ", "啊", "c1", "C0"};
    std::ranges::stable_sort(names, NameLess);
    const std::vector<std::string> expected = {"_x", "A",  "b",    "C0",  "c1",
                                               "Ｚ", "啊", "百度", "新浪"};
    EXPECT_EQ(names, expected);
}

}  // namespace
}  // namespace favorites
