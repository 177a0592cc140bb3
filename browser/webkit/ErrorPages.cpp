/*
 * Builds the HTML pages shown in place of a document that could not be shown, and chooses the
 * Chinese text that explains a failure. DescribeLoadFailure looks a GError up in kFailureTexts and
 * gives a LoadFailure, which LoadFailedPage turns into a page; certificate bits go through
 * TlsProblemTexts inside InsecureConnectionPage. The page functions assemble a body of finished
 * markup and pass it to Page, which adds the common head, style and heading. Since Page inserts
 * the body as it stands, text is escaped at the point where it enters the markup.
 */
#include "browser/webkit/ErrorPages.h"

#include <gio/gio.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include "platform/HtmlEscape.h"

#include <array>
#include <utility>

namespace browser {
namespace {

// The header repeats GLib's certificate flags without including GLib, so the values are compared
// here at compile time. TlsProblemTexts tests GLib's bits with these constants; if one differed,
// the page would give the wrong reason.
static_assert(unsigned{kTlsUnknownCa} == unsigned{G_TLS_CERTIFICATE_UNKNOWN_CA});
static_assert(unsigned{kTlsBadIdentity} == unsigned{G_TLS_CERTIFICATE_BAD_IDENTITY});
static_assert(unsigned{kTlsNotActivated} == unsigned{G_TLS_CERTIFICATE_NOT_ACTIVATED});
static_assert(unsigned{kTlsExpired} == unsigned{G_TLS_CERTIFICATE_EXPIRED});
static_assert(unsigned{kTlsRevoked} == unsigned{G_TLS_CERTIFICATE_REVOKED});
static_assert(unsigned{kTlsInsecure} == unsigned{G_TLS_CERTIFICATE_INSECURE});
static_assert(unsigned{kTlsGenericError} == unsigned{G_TLS_CERTIFICATE_GENERIC_ERROR});

// The order of the rows is the order of the sentences on the page. A new flag needs a row, a
// larger array size and its own static_assert above.
constexpr std::array<std::pair<unsigned, const char*>, 7> kTlsTexts = {{
    {kTlsUnknownCa, "网站的证书不是由受信任的机构颁发的。"},
    {kTlsBadIdentity, "网站的证书与网站的地址不符。"},
    {kTlsNotActivated, "网站的证书尚未生效。"},
    {kTlsExpired, "网站的证书已过期。"},
    {kTlsRevoked, "网站的证书已被吊销。"},
    {kTlsInsecure, "网站的证书使用了不安全的算法。"},
    {kTlsGenericError, "网站的证书有错误。"},
}};

// One row of kFailureTexts. The domain is a function because error quarks are registered at run
// time and have no constant value to store.
struct FailureText {
    GQuark (*domain)();
    int code;
    LoadFailure text;
};

// G_IO_ERROR is a macro that expands to a function call. Wrapping it, and the other domains below,
// gives the table plain function pointers of one type.
GQuark IoErrors() {
    return G_IO_ERROR;
}

GQuark ResolverErrors() {
    return G_RESOLVER_ERROR;
}

GQuark TlsErrors() {
    return G_TLS_ERROR;
}

GQuark NetworkErrors() {
    return WEBKIT_NETWORK_ERROR;
}

GQuark PolicyErrors() {
    return WEBKIT_POLICY_ERROR;
}

GQuark SessionErrors() {
    return SOUP_SESSION_ERROR;
}

// These texts are copied into kFailureTexts when it is initialised. Objects at namespace scope in
// one file are initialised from top to bottom, so they have to stay above the table.
const LoadFailure kNoServer = {"找不到服务器。",
                               "请检查地址中的网站名称是否拼写正确，以及计算机是否已连接到网络。"};
const LoadFailure kBroken = {"连接意外中断。", "请刷新此网页；如果问题依旧，请稍后再试。"};
const LoadFailure kNoNetwork = {"无法访问网络。", "请检查计算机的网络连接，然后刷新此网页。"};
const LoadFailure kNoFile = {"找不到该文件。", "请检查文件的位置和名称是否正确。"};
const LoadFailure kUnreadable = {"无法读取该文件。",
                                 "请确认这是一个文件而不是文件夹，并且您有权读取它。"};
const LoadFailure kInsecure = {"无法与服务器建立安全连接。",
                               "服务器的安全设置可能有问题，请稍后再试或与网站管理员联系。"};

// The array size must equal the number of rows. A spare element would hold a null domain, which
// DescribeLoadFailure would call. Each pair of domain and code occurs once, so the order of the
// rows does not affect the result.
const std::array<FailureText, 24> kFailureTexts = {{
    {IoErrors,
     G_IO_ERROR_CONNECTION_REFUSED,
     {"服务器拒绝了连接。",
      "网站可能暂时无法访问，请稍后刷新此网页，并检查地址中的端口是否正确。"}},
    {IoErrors, G_IO_ERROR_CONNECTION_CLOSED, kBroken},
    {IoErrors, G_IO_ERROR_PARTIAL_INPUT, kBroken},
    {IoErrors, G_IO_ERROR_HOST_NOT_FOUND, kNoServer},
    {ResolverErrors, G_RESOLVER_ERROR_NOT_FOUND, kNoServer},
    {ResolverErrors, G_RESOLVER_ERROR_TEMPORARY_FAILURE, kNoServer},
    {IoErrors, G_IO_ERROR_TIMED_OUT, {"连接超时。", "服务器响应时间过长，请稍后刷新此网页。"}},
    {IoErrors, G_IO_ERROR_NETWORK_UNREACHABLE, kNoNetwork},
    {IoErrors, G_IO_ERROR_HOST_UNREACHABLE, kNoNetwork},
    {IoErrors, G_IO_ERROR_NOT_FOUND, kNoFile},
    {NetworkErrors, WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST, kNoFile},
    {IoErrors,
     G_IO_ERROR_PERMISSION_DENIED,
     {"没有访问此文件的权限。", "请检查文件的权限，或以有权读取它的用户身份打开它。"}},
    {IoErrors, G_IO_ERROR_IS_DIRECTORY, kUnreadable},
    {IoErrors, G_IO_ERROR_NOT_REGULAR_FILE, kUnreadable},
    {IoErrors, G_IO_ERROR_INVALID_FILENAME, kUnreadable},
    {SessionErrors,
     SOUP_SESSION_ERROR_TOO_MANY_REDIRECTS,
     {"此网页的重定向次数过多。",
      "请在“Internet选项”中清除 Cookie，然后刷新此网页；如果问题依旧，可能是网站的设置有误。"}},
    {SessionErrors,
     SOUP_SESSION_ERROR_REDIRECT_BAD_URI,
     {"网站转到了一个无效的地址。", "可能是网站的设置有误，请稍后再试。"}},
    {PolicyErrors,
     WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT,
     {"为安全起见，不允许访问此端口。", "请检查地址中的端口号是否正确。"}},
    {PolicyErrors,
     WEBKIT_POLICY_ERROR_CANNOT_SHOW_MIME_TYPE,
     {"无法显示此类型的内容。", "请将其另存到计算机上，再用能打开它的程序打开。"}},
    {PolicyErrors,
     WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI,
     {"无法打开此类地址。", "请检查地址是否正确。"}},
    {NetworkErrors,
     WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL,
     {"无法打开此类地址。", "请检查地址是否正确。"}},
    {TlsErrors,
     G_TLS_ERROR_BAD_CERTIFICATE,
     {"网站的证书有问题。", "为保护您的信息，请不要继续访问此网站，或与网站管理员联系。"}},
    {TlsErrors,
     G_TLS_ERROR_CERTIFICATE_REQUIRED,
     {"网站要求提供证书。", "此网站只允许持有其证书的用户访问。"}},
    {TlsErrors, G_TLS_ERROR_HANDSHAKE, kInsecure},
}};

// Shared look of every page of ours: plain, readable, no scripts.
std::string Page(const std::string& title, const std::string& body) {
    // The title is plain text and is escaped for both places it appears in. The body is markup
    // already and is not escaped here, so callers must escape the text they put into it.
    return "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>" +
           platform::HtmlEscape(title) +
           "</title><style>"
           // The engine's own light or dark colours, as the theme asks.
           ":root{color-scheme:light dark}"
           "body{font-family:\"Noto Sans CJK SC\",\"WenQuanYi Zen Hei\",sans-serif;"
           "color:CanvasText;background:Canvas;margin:0}"
           "main{max-width:640px;margin:12vh auto 0;padding:0 24px}"
           "h1{font-size:24px;font-weight:600}p,li{font-size:15px;line-height:1.6}"
           ".url{word-break:break-all;color:GrayText}a{color:LinkText}"
           "</style></head><body><main><h1>" +
           platform::HtmlEscape(title) + "</h1>" + body + "</main></body></html>\n";
}

// Gives the address as a paragraph ready for a body. Its class lets a long address without spaces
// break anywhere instead of running out of the column.
std::string UrlLine(const std::string& url) {
    return "<p class=\"url\">" + platform::HtmlEscape(url) + "</p>";
}

}  // namespace

// Collects the sentence of each bit that is set. For example, 9 is 1 + 8, so it gives the
// sentences for kTlsUnknownCa and kTlsExpired, in that order. A bit without a row adds nothing.
std::vector<std::string> TlsProblemTexts(unsigned problems) {
    std::vector<std::string> texts;
    for (const auto& [bit, text] : kTlsTexts) {
        if ((problems & bit) != 0) {
            texts.emplace_back(text);
        }
    }
    // Reached with 0 or with unknown bits only, such as 128. The result therefore holds at least
    // one sentence, and InsecureConnectionPage never shows an empty list.
    if (texts.empty()) {
        texts.emplace_back("无法确认网站的证书。");
    }
    return texts;
}

// Goes from the exact to the general: a row for this domain and code, then the TLS domain as a
// whole, then a text for anything else. The caller gets both a reason and an advice in every case.
LoadFailure DescribeLoadFailure(const GError* error) {
    // Has to come first, as error->domain is read further down.
    if (error == nullptr) {
        return {"发生了未知错误。", "请刷新此网页。"};
    }
    for (const auto& [domain, code, text] : kFailureTexts) {
        // Codes are numbered separately in each domain, so the code alone is not enough:
        // G_IO_ERROR_FAILED and G_RESOLVER_ERROR_NOT_FOUND are both 0.
        if (g_error_matches(error, domain(), code)) {
            return text;
        }
    }
    // Any other failure of the secure connection itself; certificate problems have their own
    // page.
    if (error->domain == G_TLS_ERROR) {
        return kInsecure;
    }
    return {"发生了错误，无法打开此网页。", "请检查地址是否正确，然后刷新此网页。"};
}

std::string LoadFailedPage(const std::string& url, const LoadFailure& failure,
                           const std::string& detail) {
    // The engine's own words, in English, only for whoever needs the exact cause.
    const std::string detailLine =
        detail.empty() ? std::string()
                       : "<p class=\"detail\">详细信息：" + platform::HtmlEscape(detail) + "</p>";
    // The reason and the advice are escaped too, because a caller can fill a LoadFailure with any
    // text. An empty detail leaves out its paragraph altogether.
    return Page(kLoadFailedTitle, UrlLine(url) + "<p>" + platform::HtmlEscape(failure.reason) +
                                      "</p><p>" + platform::HtmlEscape(failure.advice) + "</p>" +
                                      detailLine);
}

std::string InsecureConnectionPage(const std::string& url, unsigned problems) {
    std::string reasons;
    // Makes one list item for each sentence. The vector returned by the call lives until the loop
    // ends.
    for (const auto& text : TlsProblemTexts(problems)) {
        reasons += "<li>" + platform::HtmlEscape(text) + "</li>";
    }
    return Page(kInsecureTitle, UrlLine(url) +
                                    "<p>无法确认此网站的身份，为保护您的信息，没有打开此网页。"
                                    "原因：</p><ul>" +
                                    reasons + "</ul>");
}

std::string CrashedPage(const std::string& url) {
    // The link is an ordinary one to the address itself, so reloading needs no script. The address
    // stands inside a double-quoted attribute here, so this relies on HtmlEscape replacing double
    // quotes too.
    return Page(kCrashedTitle, UrlLine(url) + "<p>显示此网页的进程意外终止。</p><p><a href=\"" +
                                   platform::HtmlEscape(url) + "\">重新加载</a></p>");
}

std::string NotResentPage(const std::string& url) {
    return Page(kNotResentTitle, UrlLine(url) +
                                     "<p>此网页是您之前提交表单的结果。为避免重复之前的操作，"
                                     "您之前提交的数据没有再次发送，因此无法显示此网页。</p>");
}

}  // namespace browser
