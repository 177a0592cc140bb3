#include "browser/SiteRule.h"

#include <arpa/inet.h>
#include <libpsl.h>

#include <algorithm>
#include <memory>

#include "platform/UrlText.h"

namespace browser {
namespace {

struct PslFree {
    void operator()(psl_ctx_t* context) const { psl_free(context); }
};

// The newest list on the machine (the system's, else the library's own), read once.
const psl_ctx_t* Suffixes() {
    static const std::unique_ptr<psl_ctx_t, PslFree> latest(psl_latest(nullptr));
    return latest ? latest.get() : psl_builtin();
}

bool IsIpAddress(const std::string& host) {
    unsigned char address[16];
    return inet_pton(AF_INET, host.c_str(), address) == 1 ||
           inet_pton(AF_INET6, host.c_str(), address) == 1;
}

// The host of an authority ("user@[::1]:80" gives "::1"), in lower case, without a final dot.
std::string HostOf(std::string_view authority) {
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    std::string_view host;
    if (authority.starts_with('[')) {
        const auto close = authority.find(']');
        host =
            close == std::string_view::npos ? std::string_view{} : authority.substr(1, close - 1);
    } else {
        host = authority.substr(0, authority.find(':'));
    }
    if (host.ends_with('.')) {
        host.remove_suffix(1);
    }
    return platform::AsciiLower(host);
}

std::string RegistrableDomain(const std::string& host) {
    if (IsIpAddress(host)) {
        return host;
    }
    const psl_ctx_t* const suffixes = Suffixes();
    const char* const domain =
        suffixes != nullptr ? psl_registrable_domain(suffixes, host.c_str()) : nullptr;
    return domain != nullptr ? domain : host;
}

}  // namespace

std::string SiteOf(std::string_view url) {
    url = platform::TrimBlanks(url);
    const std::string scheme = platform::AsciiLower(platform::SchemeOf(url));
    if (scheme != "http" && scheme != "https") {
        return {};
    }
    std::string_view rest = url.substr(scheme.size() + 1);
    if (!rest.starts_with("//")) {
        return {};
    }
    rest.remove_prefix(2);
    const std::string host = HostOf(rest.substr(0, rest.find_first_of("/?#\\")));
    if (host.empty()) {
        return {};
    }
    return scheme + "://" + RegistrableDomain(host);
}

std::optional<std::size_t> PageToJoin(const std::vector<ProcessPage>& pages, std::string_view site,
                                      std::size_t cap) {
    if (site.empty()) {
        return std::nullopt;
    }
    const auto joinable = [&](const ProcessPage& candidate) {
        if (candidate.gone || candidate.site != site) {
            return false;
        }
        std::size_t held = 0;
        for (const ProcessPage& page : pages) {
            if (page.process != candidate.process) {
                continue;
            }
            if (page.gone || page.site != site) {
                return false;
            }
            ++held;
        }
        return held < cap;
    };
    const auto found = std::find_if(pages.begin(), pages.end(), joinable);
    if (found == pages.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - pages.begin());
}

}  // namespace browser
