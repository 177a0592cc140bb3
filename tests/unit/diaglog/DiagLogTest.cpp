/*
 * Checks a table of texts against what JsonEscape returns for them.
 */
#include "platform/DiagLog.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(JsonEscapeTest, GivesValidJsonTextForAnyBytes) {
    struct Case {
        std::string text;
        std::string escaped;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"say \"hi\" \\ now", "say \\\"hi\\\" \\\\ now"},
        {"a\nb\rc\td", "a\\nb\\rc\\td"},
        {std::string("\x01\x1F", 2), "\\u0001\\u001f"},
        {"\xE4\xB8\xAD\xE6\x96\x87", "\xE4\xB8\xAD\xE6\x96\x87"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"http://a/?q=\xFF\xFE", "http://a/?q=\\ufffd\\ufffd"},
        {"\xE4\xB8"
         "\"",
         "\\ufffd\\ufffd\\\""},
        {"\xC0\xAF", "\\ufffd\\ufffd"},
        {"\xED\xA0\x80", "\\ufffd\\ufffd\\ufffd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.escaped);
        EXPECT_EQ(JsonEscape(c.text), c.escaped);
    }
}

}  // namespace
}  // namespace platform
