/*
 * Checks the functions that make the browser's own pages and read other pages' text, without
 * starting an engine or opening a window. Each test hands plain values to a function and compares
 * the result or searches the returned HTML for fragments. The tables drive fixtures that hold no
 * state, so cases are independent and can run in any order. Expected sentences are written out in
 * full, so rewording a page means changing them here too.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include "browser/webkit/DocumentText.h"
#include "browser/webkit/ErrorPages.h"
#include "browser/webkit/StartPage.h"

namespace {

using browser::TlsProblemTexts;

// The bits are combined with expired first, yet the unknown issuer is expected first, so the order
// comes from the function and not from the caller. With no known bit set, the list still holds one
// general sentence, so a page built from it is never left without a reason.
TEST(TlsProblemTexts, OneSentencePerProblemInBitOrder) {
    EXPECT_EQ(
        TlsProblemTexts(browser::kTlsExpired | browser::kTlsUnknownCa),
        (std::vector<std::string>{"网站的证书不是由受信任的机构颁发的。", "网站的证书已过期。"}));
    EXPECT_EQ(TlsProblemTexts(browser::kTlsBadIdentity),
              (std::vector<std::string>{"网站的证书与网站的地址不符。"}));
    EXPECT_EQ(TlsProblemTexts(0), (std::vector<std::string>{"无法确认网站的证书。"}));
    EXPECT_EQ(TlsProblemTexts(1u << 20), (std::vector<std::string>{"无法确认网站的证书。"}))
        << "bits GLib may add later are no reason anyone can read";
}

// One row of the error table. A GError is identified by domain and code together, since the same
// number means different things in different domains. The name becomes part of the test's name, so
// it must be unique in the table and hold only letters, digits or underscores.
struct FailureCase {
    const char* name;
    GQuark domain;
    int code;
    const char* reason;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it, a
// failing case would be shown as the raw bytes of the struct.
void PrintTo(const FailureCase& value, std::ostream* out) {
    *out << value.name;
}

class LoadFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(LoadFailure, IsToldInChineseWithWhatToDoAndTheEngineTextOnlyAsDetail) {
    const char* const engineText = "Connection terminated unexpectedly";
    GError* const error = g_error_new_literal(GetParam().domain, GetParam().code, engineText);
    // The qualifier is needed on both names: inside this test a bare LoadFailure means the fixture
    // class, not the description.
    const browser::LoadFailure failure = browser::DescribeLoadFailure(error);
    // The error is freed before the description is read, so the description must hold its own text
    // and not point into the error.
    g_error_free(error);
    EXPECT_EQ(failure.reason, GetParam().reason);

    const auto html = browser::LoadFailedPage("http://a.example/", failure, engineText);
    const auto reasonAt = html.find("<p>" + failure.reason + "</p>");
    const auto adviceAt = html.find("<p>" + failure.advice + "</p>");
    const auto detailAt = html.find(std::string("详细信息：") + engineText);
    // The positions must be known to exist before they are compared. npos is the largest value of
    // its type, so a missing detail would otherwise pass the last check as if it came after the
    // advice.
    ASSERT_NE(reasonAt, std::string::npos);
    ASSERT_NE(adviceAt, std::string::npos) << "a sentence on what the user can do";
    ASSERT_NE(detailAt, std::string::npos);
    EXPECT_LT(reasonAt, adviceAt);
    EXPECT_LT(adviceAt, detailAt);
}

// Several codes lead to one sentence: partial input and a closed connection both read as an
// unexpected break. In the TLS domain only the bad certificate has wording of its own here, while
// the handshake and EOF codes share the general one. The last row covers an error with no more
// specific sentence.
INSTANTIATE_TEST_SUITE_P(
    Errors, LoadFailure,
    ::testing::Values(
        FailureCase{"Refused", G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, "服务器拒绝了连接。"},
        FailureCase{"Terminated", G_IO_ERROR, G_IO_ERROR_PARTIAL_INPUT, "连接意外中断。"},
        FailureCase{"ClosedOrReset", G_IO_ERROR, G_IO_ERROR_CONNECTION_CLOSED, "连接意外中断。"},
        FailureCase{"NoHost", G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND, "找不到服务器。"},
        FailureCase{"NoHostYet", G_RESOLVER_ERROR, G_RESOLVER_ERROR_TEMPORARY_FAILURE,
                    "找不到服务器。"},
        FailureCase{"TimedOut", G_IO_ERROR, G_IO_ERROR_TIMED_OUT, "连接超时。"},
        FailureCase{"NoNetwork", G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE, "无法访问网络。"},
        FailureCase{"TooManyRedirects", SOUP_SESSION_ERROR, SOUP_SESSION_ERROR_TOO_MANY_REDIRECTS,
                    "此网页的重定向次数过多。"},
        FailureCase{"BadPort", WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT,
                    "为安全起见，不允许访问此端口。"},
        FailureCase{"NoFile", G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "找不到该文件。"},
        FailureCase{"NoFileForTheEngine", WEBKIT_NETWORK_ERROR,
                    WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST, "找不到该文件。"},
        FailureCase{"NotAllowedToRead", G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED,
                    "没有访问此文件的权限。"},
        FailureCase{"Folder", G_IO_ERROR, G_IO_ERROR_IS_DIRECTORY, "无法读取该文件。"},
        FailureCase{"CannotShowType", WEBKIT_POLICY_ERROR,
                    WEBKIT_POLICY_ERROR_CANNOT_SHOW_MIME_TYPE, "无法显示此类型的内容。"},
        FailureCase{"CannotShowAddress", WEBKIT_NETWORK_ERROR,
                    WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL, "无法打开此类地址。"},
        FailureCase{"BadCertificate", G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE,
                    "网站的证书有问题。"},
        FailureCase{"Tls", G_TLS_ERROR, G_TLS_ERROR_HANDSHAKE, "无法与服务器建立安全连接。"},
        FailureCase{"OtherTls", G_TLS_ERROR, G_TLS_ERROR_EOF, "无法与服务器建立安全连接。"},
        FailureCase{"Unknown", G_IO_ERROR, G_IO_ERROR_FAILED, "发生了错误，无法打开此网页。"}),
    [](const auto& info) { return std::string(info.param.name); });

// Two problem bits are set, so both sentences must appear on the one page, next to the address
// they concern.
TEST(InsecureConnectionPage, SaysWhyAndOffersNoWayOn) {
    const auto html = browser::InsecureConnectionPage(
        "https://bad.example/", browser::kTlsUnknownCa | browser::kTlsRevoked);
    EXPECT_NE(html.find("<title>此连接不安全</title>"), std::string::npos);
    EXPECT_NE(html.find("https://bad.example/"), std::string::npos);
    EXPECT_NE(html.find("网站的证书不是由受信任的机构颁发的。"), std::string::npos);
    EXPECT_NE(html.find("网站的证书已被吊销。"), std::string::npos);
    // A link, form, button or script could each give the user a way past the page. The space in
    // the first entry keeps other tags that begin with the letter a from matching.
    for (const char* way : {"<a ", "<form", "<button", "<script"}) {
        EXPECT_EQ(html.find(way), std::string::npos) << way;
    }
}

TEST(CrashedPage, ReloadLinkGoesBackToTheDocument) {
    const auto html = browser::CrashedPage("http://example.org/a?b=1&c=2");
    EXPECT_NE(html.find("<title>此网页的进程意外终止</title>"), std::string::npos);
    // The ampersand is written as &amp; inside the attribute. The engine turns it back when it
    // reads the link, so a reload asks for b=1&c=2 as before.
    EXPECT_NE(html.find("<a href=\"http://example.org/a?b=1&amp;c=2\">重新加载</a>"),
              std::string::npos);
}

TEST(OwnPages, AddressesCannotInjectMarkup) {
    // The quote and angle bracket would end an href attribute and its tag if copied as they are,
    // and the rest would then become an element of the page.
    const std::string hostile = "http://x/\"><script>alert(1)</script>";
    // All three pages take the same address. The load failure page also gets markup in both texts
    // of its description, so those must be escaped as well.
    for (const auto& html :
         {browser::LoadFailedPage(hostile, {"<b>", "<b>"}),
          browser::InsecureConnectionPage(hostile, 0), browser::CrashedPage(hostile)}) {
        EXPECT_EQ(html.find("<script>"), std::string::npos);
        EXPECT_EQ(html.find("<b>"), std::string::npos);
        // The escaped form must be present, so a page that simply left the address out would not
        // pass.
        EXPECT_NE(html.find("&lt;script&gt;"), std::string::npos);
    }
}

struct DecodeCase {
    const char* name;
    // Held as a std::string because the bytes need not be valid UTF-8. A literal with \xFF before
    // a letter b is split in two in the table, as b would otherwise be read as another hex digit.
    std::string bytes;
    std::string contentType;
    std::string expected;
};

void PrintTo(const DecodeCase& value, std::ostream* out) {
    *out << value.name;
}

class DocumentText : public ::testing::TestWithParam<DecodeCase> {};

// The table fixes an order of precedence: byte order mark, then header, then meta tag, then UTF-8.
// Byte E9 with a latin1 header becomes é although the meta tag says utf-8. FF FE 2D 4E is read as
// little-endian U+4E2D, which is 中, and the mark itself is dropped. A byte that cannot be decoded
// becomes U+FFFD (EF BF BD) and the text around it is kept.
TEST_P(DocumentText, DecodesToUtf8) {
    EXPECT_EQ(browser::DocumentTextAsUtf8(GetParam().bytes, GetParam().contentType),
              GetParam().expected);
}

// "中文" is D6 D0 CE C4 in GBK; "é" is E9 in Latin-1.
INSTANTIATE_TEST_SUITE_P(
    Charsets, DocumentText,
    ::testing::Values(
        DecodeCase{"HeaderCharset", "<p>\xD6\xD0\xCE\xC4</p>", "text/html; charset=GBK",
                   "<p>中文</p>"},
        DecodeCase{"QuotedHeaderCharset", "\xD6\xD0", "text/html; charset=\"gb2312\"", "中"},
        DecodeCase{"MetaCharset", "<meta charset=\"gbk\"><p>\xD6\xD0\xCE\xC4</p>", "text/html",
                   "<meta charset=\"gbk\"><p>中文</p>"},
        DecodeCase{
            "MetaHttpEquiv",
            "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=GB2312\">\xD6\xD0", "",
            "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=GB2312\">中"},
        DecodeCase{"HeaderWinsOverMeta", "<meta charset=\"utf-8\">\xE9",
                   "text/html; charset=latin1", "<meta charset=\"utf-8\">é"},
        DecodeCase{"Utf8ByDefault", "<p>中文</p>", "text/html", "<p>中文</p>"},
        DecodeCase{"InvalidUtf8Replaced",
                   "a\xFF"
                   "b",
                   "",
                   "a\xEF\xBF\xBD"
                   "b"},
        DecodeCase{"InvalidGbkReplaced", "\xD6\xD0\xFF", "text/html; charset=gbk",
                   "中\xEF\xBF\xBD"},
        DecodeCase{"UnknownCharsetReadAsUtf8", "中", "text/html; charset=no-such-thing", "中"},
        DecodeCase{"ByteOrderMarkWins", "\xEF\xBB\xBF中", "text/html; charset=gbk", "中"},
        DecodeCase{"Utf16ByMark", std::string("\xFF\xFE\x2D\x4E", 4), "", "中"},
        DecodeCase{"Empty", "", "text/html; charset=gbk", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeclaredCharset, MetaOnlyCountsInTheFirstKilobyte) {
    // 1100 spaces put the tag beyond the first 1024 bytes, so it is not found and the result is
    // the empty string. The second check shows that an unquoted value counts too.
    const std::string late = std::string(1100, ' ') + "<meta charset=\"gbk\">";
    EXPECT_EQ(browser::DeclaredCharset(late, "text/html"), "");
    EXPECT_EQ(browser::DeclaredCharset("<meta charset=gbk>", "text/html"), "gbk");
}

struct FormCase {
    const char* name;
    std::string searchPage;
    std::string action;
    std::string param;
};

void PrintTo(const FormCase& value, std::ostream* out) {
    *out << value.name;
}

class SearchForm : public ::testing::TestWithParam<FormCase> {};

// A GET form replaces the query of its action with its own fields. It can therefore aim straight
// at a search page only when the words are the value of the sole parameter and end the address:
// ?wd=%s gives action /s and field wd. Extra parameters, words in the path or text after the words
// would be lost, so those forms go to the relay address with field q.
TEST_P(SearchForm, AimsAtTheSearchPage) {
    const auto form = browser::SearchFormFor(GetParam().searchPage);
    EXPECT_EQ(form.action, GetParam().action);
    EXPECT_EQ(form.param, GetParam().param);
}

INSTANTIATE_TEST_SUITE_P(
    SearchPages, SearchForm,
    ::testing::Values(
        FormCase{"Plain", "https://www.baidu.com/s?wd=%s", "https://www.baidu.com/s", "wd"},
        FormCase{"WordsAppended", "https://x.example/find?q=", "https://x.example/find", "q"},
        FormCase{"MoreParameters", "https://x.example/s?q=%s&lang=zh", "tabrino://search/", "q"},
        FormCase{"WordsInPath", "https://x.example/search/%s", "tabrino://search/", "q"},
        FormCase{"WordsNotLast", "https://x.example/s?q=%s!", "tabrino://search/", "q"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SearchRelay, TurnsTheFormIntoTheSearchPageAddress) {
    // The form's encoding is undone and the words are encoded afresh: a+b%26c means "a b&c", which
    // becomes a%20b%26c in place of %s. The ampersand stays escaped, so it cannot start a new
    // parameter, and &l=zh is kept.
    EXPECT_EQ(browser::SearchUrlForRelay("tabrino://search/?q=a+b%26c", "https://x/s?q=%s&l=zh"),
              "https://x/s?q=a%20b%26c&l=zh");
    EXPECT_EQ(browser::SearchUrlForRelay("tabrino://search/?q=", "https://x/s/%s"), "https://x/s/");
    // An address that is not the relay's gives an empty string. The scheme counts as well as the
    // name: the http address with tabrino as its host is refused.
    EXPECT_EQ(browser::SearchUrlForRelay("tabrino://start/", "https://x/s?q=%s"), "");
    EXPECT_EQ(browser::SearchUrlForRelay("http://tabrino/search/?q=a", "https://x/s?q=%s"), "");
}

TEST(StartPage, FormIsFilledFromTheSearchPage) {
    const auto html = browser::StartPageHtml("https://www.baidu.com/s?wd=%s");
    // A double brace left in the page would mean that a placeholder was not filled in.
    EXPECT_EQ(html.find("{{"), std::string::npos);
    EXPECT_NE(html.find("action=\"https://www.baidu.com/s\""), std::string::npos);
    EXPECT_NE(html.find("name=\"wd\""), std::string::npos);
    EXPECT_NE(html.find("<title>Tabrino 起始页</title>"), std::string::npos);
}

}  // namespace
