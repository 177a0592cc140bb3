#include <gtest/gtest.h>

#include <set>

#include "browser/TypedText.h"

namespace {

using browser::TypedTextRules;
using browser::UrlForTypedText;

// The set is static so that the lambda can use it without a capture and after this function has
// returned.
TypedTextRules Rules() {
    static const std::set<std::string> existing = {"/home/me/page.html", "/tmp/a b.html"};
    return {"https://search.example/?q=%s",
            [](const std::string& path) { return existing.contains(path); }};
}

struct Case {
    const char* typed;
    const char* url;
};

class TypedTextTest : public testing::TestWithParam<Case> {};

TEST_P(TypedTextTest, MeansWhatABrowserMakesOfIt) {
    EXPECT_EQ(UrlForTypedText(GetParam().typed, Rules()), GetParam().url);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TypedTextTest,
    testing::Values(
        // Full URLs stay as they are.
        Case{"http://127.0.0.1:8000/a.html", "http://127.0.0.1:8000/a.html"},
        Case{"HTTPS://Example.org/x?y=1", "HTTPS://Example.org/x?y=1"},
        Case{"about:blank", "about:blank"}, Case{"file:///etc/hosts", "file:///etc/hosts"},
        Case{"mailto:someone@example.org", "mailto:someone@example.org"},
        Case{"tabrino://start/", "tabrino://start/"},
        // Host names get http://, with a port and a path too.
        Case{"example.org", "http://example.org"},
        Case{"127.0.0.1:8000/a.html", "http://127.0.0.1:8000/a.html"},
        Case{"localhost:8080", "http://localhost:8080"}, Case{"localhost", "http://localhost"},
        Case{"[::1]:8080/x", "http://[::1]:8080/x"}, Case{"  example.org  ", "http://example.org"},
        // Existing absolute paths become file URLs, encoded.
        Case{"/home/me/page.html", "file:///home/me/page.html"},
        Case{"/tmp/a b.html", "file:///tmp/a%20b.html"},
        // Everything else is a search.
        Case{"/no/such/file", "https://search.example/?q=%2Fno%2Fsuch%2Ffile"},
        Case{"hello world", "https://search.example/?q=hello%20world"},
        Case{"example", "https://search.example/?q=example"},
        Case{"天气", "https://search.example/?q=%E5%A4%A9%E6%B0%94"},
        Case{"example.org is nice", "https://search.example/?q=example.org%20is%20nice"},
        Case{"a..b", "https://search.example/?q=a..b"},
        Case{"host:notaport", "https://search.example/?q=host%3Anotaport"},
        // Blank text means nothing to load.
        Case{"", ""}, Case{"   ", ""}));

// The words are escaped, so the ampersand becomes %26 and can't start a new query parameter.
TEST(SearchUrlTest, AppendsTheWordsWhenThePageHasNoMark) {
    EXPECT_EQ(browser::SearchUrl("https://s.example/find?q=", "a&b"),
              "https://s.example/find?q=a%26b");
    // With a mark the words go in its place, and what follows it is kept.
    EXPECT_EQ(browser::SearchUrl("https://s.example/?q=%s&lang=zh", "x"),
              "https://s.example/?q=x&lang=zh");
}

}  // namespace
