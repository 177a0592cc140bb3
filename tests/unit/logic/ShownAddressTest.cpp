/*
 * Checks ShownAddress, which turns a URL into the text shown to people, from a single table of
 * inputs and results. Two things can change: percent escapes after the host that spell readable
 * characters outside ASCII, and host labels in punycode. Whatever could mislead or alter the
 * address's meaning has to come out exactly as it went in, so many rows hold the same text twice.
 */
#include <gtest/gtest.h>

#include "frame/ShownAddress.h"

namespace {

// The url goes in and shown is expected back. The name becomes part of the test's name, so it must
// be unique and made of letters and digits.
struct Case {
    const char* name;
    const char* url;
    const char* shown;
};

class ShownAddressTest : public testing::TestWithParam<Case> {};

TEST_P(ShownAddressTest, ShowsWhatPeopleRead) {
    EXPECT_EQ(ShownAddress(GetParam().url), GetParam().shown);
}

// Escapes are judged by whole UTF-8 characters: %E6%90%9C is three bytes and becomes 搜, while
// %E4%B8 lacks its third byte and stays. After a stray %80, decoding picks up again at the next
// character. %25 stays because it stands for a percent sign: decoded, %25E4 would read as the
// escape %E4, a different address. %C0%AF is an overlong spelling of "/", which is not valid
// UTF-8. In a host, Han and kana labels are converted, while Cyrillic, accented Latin and
// undecodable ones keep their xn-- form.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShownAddressTest,
    testing::Values(
        Case{"PlainAscii", "http://127.0.0.1:8000/a/b.html?x=1#top",
             "http://127.0.0.1:8000/a/b.html?x=1#top"},
        Case{"ChinesePath", "http://127.0.0.1:8000/%E6%90%9C%E7%B4%A2",
             "http://127.0.0.1:8000/搜索"},
        Case{"ChineseQuery", "http://127.0.0.1:8000/s?q=%E4%B8%AD%E6%96%87&n=1",
             "http://127.0.0.1:8000/s?q=中文&n=1"},
        Case{"ChineseFragment", "https://example.org/#%E7%AC%AC%E4%B8%80",
             "https://example.org/#第一"},
        Case{"PathQueryFragment",
             "http://127.0.0.1:8000/%E6%90%9C%E7%B4%A2?q=%E4%B8%AD%E6%96%87#%E4%B8%80",
             "http://127.0.0.1:8000/搜索?q=中文#一"},
        Case{"LowerCaseHex", "http://h.example/%e4%b8%ad", "http://h.example/中"},
        Case{"FourByteCharacter", "http://h.example/%F0%A0%80%80", "http://h.example/𠀀"},
        Case{"TwoByteCharacter", "http://h.example/caf%C3%A9", "http://h.example/café"},
        // Escapes of ASCII keep what the address means: none is decoded.
        Case{"AsciiEscapesKept", "http://h.example/a%20b%2Fc%3Fd%23e%25f%26g%3Dh%00%7F%41",
             "http://h.example/a%20b%2Fc%3Fd%23e%25f%26g%3Dh%00%7F%41"},
        Case{"PercentOfAnEscapeKept", "http://h.example/%25E4%25B8%25AD",
             "http://h.example/%25E4%25B8%25AD"},
        // Bytes that are no UTF-8 stay escaped; a whole character next to them does not.
        Case{"LoneLeadByte", "http://h.example/%E4%B8", "http://h.example/%E4%B8"},
        Case{"GbkBytes", "http://h.example/?q=%D6%D0%CE%C4", "http://h.example/?q=%D6%D0%CE%C4"},
        Case{"StrayContinuation", "http://h.example/%80%E4%B8%AD", "http://h.example/%80中"},
        Case{"CutByAsciiEscape", "http://h.example/%E4%20%B8%AD", "http://h.example/%E4%20%B8%AD"},
        Case{"Overlong", "http://h.example/%C0%AF%E0%80%AF", "http://h.example/%C0%AF%E0%80%AF"},
        Case{"Surrogate", "http://h.example/%ED%A0%80", "http://h.example/%ED%A0%80"},
        Case{"BrokenEscape", "http://h.example/%E4%B8%A/%zz%", "http://h.example/%E4%B8%A/%zz%"},
        Case{"Mixed", "http://h.example/%E4%B8%AD%20%E6%96%87%2F%C3?a=%E4%B8%80%2B1",
             "http://h.example/中%20文%2F%C3?a=一%2B1"},
        // Characters that cannot be seen, or pass for the address's own marks, stay escaped.
        Case{"InvisibleAndBlank",
             "http://h.example/a%C2%A0b%E2%80%8Bc%E2%80%AEd%E3%80%80e%EF%BB%BFf%C2%85",
             "http://h.example/a%C2%A0b%E2%80%8Bc%E2%80%AEd%E3%80%80e%EF%BB%BFf%C2%85"},
        Case{"Padlock", "http://h.example/%F0%9F%94%92", "http://h.example/%F0%9F%94%92"},
        // Host names: Han and kana shown in their script, lookalike scripts left in ASCII.
        Case{"ChineseHost", "http://xn--fiqs8s.xn--fiqz9s/%E4%B8%AD", "http://中国.中國/中"},
        Case{"JapaneseHostWithPort", "https://user@xn--wgv71a119e.jp:8443/",
             "https://user@日本語.jp:8443/"},
        Case{"CyrillicHostKept", "http://xn--80ak6aa92e.com/", "http://xn--80ak6aa92e.com/"},
        Case{"LatinAccentHostKept", "http://xn--bcher-kva.example/",
             "http://xn--bcher-kva.example/"},
        Case{"BadPunycodeKept", "http://xn--a.example/", "http://xn--a.example/"},
        Case{"Ipv6", "http://[::1]:8000/%E4%B8%AD", "http://[::1]:8000/中"},
        // Addresses without an authority are shown as they are.
        Case{"About", "about:blank", "about:blank"},
        Case{"Data", "data:text/plain,%E4%B8%AD", "data:text/plain,%E4%B8%AD"},
        Case{"File", "file:///home/me/%E6%96%87%E4%BB%B6.html", "file:///home/me/文件.html"},
        Case{"Empty", "", ""}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
