#include "browser/webkit/ErrorPages.h"

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include "platform/HtmlEscape.h"

#include <array>
#include <utility>

namespace browser {
namespace {

static_assert(unsigned{kTlsUnknownCa} == unsigned{G_TLS_CERTIFICATE_UNKNOWN_CA});
static_assert(unsigned{kTlsBadIdentity} == unsigned{G_TLS_CERTIFICATE_BAD_IDENTITY});
static_assert(unsigned{kTlsNotActivated} == unsigned{G_TLS_CERTIFICATE_NOT_ACTIVATED});
static_assert(unsigned{kTlsExpired} == unsigned{G_TLS_CERTIFICATE_EXPIRED});
static_assert(unsigned{kTlsRevoked} == unsigned{G_TLS_CERTIFICATE_REVOKED});
static_assert(unsigned{kTlsInsecure} == unsigned{G_TLS_CERTIFICATE_INSECURE});
static_assert(unsigned{kTlsGenericError} == unsigned{G_TLS_CERTIFICATE_GENERIC_ERROR});

constexpr std::array<std::pair<unsigned, const char*>, 7> kTlsTexts = {{
    {kTlsUnknownCa, "网站的证书不是由受信任的机构颁发的。"},
    {kTlsBadIdentity, "网站的证书与网站的地址不符。"},
    {kTlsNotActivated, "网站的证书尚未生效。"},
    {kTlsExpired, "网站的证书已过期。"},
    {kTlsRevoked, "网站的证书已被吊销。"},
    {kTlsInsecure, "网站的证书使用了不安全的算法。"},
    {kTlsGenericError, "网站的证书有错误。"},
}};

struct FailureText {
    GQuark (*domain)();
    int code;
    const char* text;
};

GQuark IoErrors() {
    return G_IO_ERROR;
}

GQuark ResolverErrors() {
    return G_RESOLVER_ERROR;
}

GQuark PolicyErrors() {
    return WEBKIT_POLICY_ERROR;
}

constexpr std::array<FailureText, 13> kFailureTexts = {{
    {IoErrors, G_IO_ERROR_CONNECTION_REFUSED, "服务器拒绝了连接。"},
    {IoErrors, G_IO_ERROR_CONNECTION_CLOSED, "连接意外中断。"},
    {IoErrors, G_IO_ERROR_BROKEN_PIPE, "连接意外中断。"},
    {IoErrors, G_IO_ERROR_PARTIAL_INPUT, "连接意外中断。"},
    {IoErrors, G_IO_ERROR_HOST_NOT_FOUND, "找不到服务器。"},
    {ResolverErrors, G_RESOLVER_ERROR_NOT_FOUND, "找不到服务器。"},
    {ResolverErrors, G_RESOLVER_ERROR_TEMPORARY_FAILURE, "找不到服务器。"},
    {IoErrors, G_IO_ERROR_NOT_FOUND, "找不到该文件。"},
    {IoErrors, G_IO_ERROR_TIMED_OUT, "连接超时。"},
    {IoErrors, G_IO_ERROR_NETWORK_UNREACHABLE, "无法访问网络。"},
    {IoErrors, G_IO_ERROR_HOST_UNREACHABLE, "无法访问网络。"},
    {PolicyErrors, WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT,
     "为安全起见，不允许访问此端口。"},
    {IoErrors, G_IO_ERROR_PERMISSION_DENIED, "没有访问此文件的权限。"},
}};

// Shared look of every page of ours: plain, readable, no scripts.
std::string Page(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>" +
           platform::HtmlEscape(title) +
           "</title><style>"
           "body{font-family:\"Noto Sans CJK SC\",\"WenQuanYi Zen Hei\",sans-serif;"
           "color:#1f2933;background:#f5f7fa;margin:0}"
           "main{max-width:640px;margin:12vh auto 0;padding:0 24px}"
           "h1{font-size:24px;font-weight:600}p,li{font-size:15px;line-height:1.6}"
           ".url{word-break:break-all;color:#5f6b7a}a{color:#2f6fd6}"
           "</style></head><body><main><h1>" +
           platform::HtmlEscape(title) + "</h1>" + body + "</main></body></html>\n";
}

std::string UrlLine(const std::string& url) {
    return "<p class=\"url\">" + platform::HtmlEscape(url) + "</p>";
}

}  // namespace

std::vector<std::string> TlsProblemTexts(unsigned problems) {
    std::vector<std::string> texts;
    for (const auto& [bit, text] : kTlsTexts) {
        if ((problems & bit) != 0) {
            texts.emplace_back(text);
        }
    }
    if (texts.empty()) {
        texts.emplace_back("无法确认网站的证书。");
    }
    return texts;
}

std::string LoadFailureReason(const GError* error) {
    if (error == nullptr) {
        return "发生了未知错误。";
    }
    for (const auto& [domain, code, text] : kFailureTexts) {
        if (g_error_matches(error, domain(), code)) {
            return text;
        }
    }
    // Any failure of the secure connection itself; certificate problems have their own page.
    if (error->domain == G_TLS_ERROR) {
        return "无法与服务器建立安全连接。";
    }
    return "发生了错误，无法打开此网页。";
}

std::string LoadFailedPage(const std::string& url, const std::string& reason,
                           const std::string& detail) {
    // The engine's own words, in English, only for whoever needs the exact cause.
    const std::string detailLine =
        detail.empty() ? std::string()
                       : "<p class=\"detail\">详细信息：" + platform::HtmlEscape(detail) + "</p>";
    return Page(kLoadFailedTitle, UrlLine(url) + "<p>" + platform::HtmlEscape(reason) +
                                      "</p><p>请检查地址是否正确，然后刷新此网页。</p>" +
                                      detailLine);
}

std::string InsecureConnectionPage(const std::string& url, unsigned problems) {
    std::string reasons;
    for (const auto& text : TlsProblemTexts(problems)) {
        reasons += "<li>" + platform::HtmlEscape(text) + "</li>";
    }
    return Page(kInsecureTitle, UrlLine(url) +
                                    "<p>无法确认此网站的身份，为保护您的信息，没有打开此网页。"
                                    "原因：</p><ul>" +
                                    reasons + "</ul>");
}

std::string CrashedPage(const std::string& url) {
    return Page(kCrashedTitle, UrlLine(url) + "<p>显示此网页的进程意外终止。</p><p><a href=\"" +
                                   platform::HtmlEscape(url) + "\">重新加载</a></p>");
}

std::string NotResentPage(const std::string& url) {
    return Page(kNotResentTitle, UrlLine(url) +
                                     "<p>此网页是您之前提交表单的结果。为避免重复之前的操作，"
                                     "您之前提交的数据没有再次发送，因此无法显示此网页。</p>");
}

}  // namespace browser
