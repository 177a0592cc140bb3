/*
 * Turns permission kinds and page addresses into text: keys for storage, labels and questions for
 * the user, and origins for comparing sites. Lookups by kind and by key share the table kKinds.
 * OriginOf and SiteLabel both take an address apart with Split but treat the port in opposite
 * ways: the first writes a scheme's default port in, the second leaves it out.
 */
#include "browser/Permission.h"

#include <array>
#include <utility>

#include "platform/UrlText.h"

namespace browser {
namespace {

struct KindText {
    PermissionKind kind;
    std::string_view key;
    const char* label;
    const char* wants;  // what follows the site in the question
};

// Each kind needs its own row, and the array size must grow with it. The keys are stored in the
// answers file, so changing one makes the answers saved under it unreadable.
constexpr std::array<KindText, 8> kKinds = {{
    {PermissionKind::Geolocation, "geolocation", "位置", "想要使用您的位置。"},
    {PermissionKind::Notifications, "notifications", "通知", "想要向您显示通知。"},
    {PermissionKind::Camera, "camera", "摄像头", "想要使用您的摄像头。"},
    {PermissionKind::Microphone, "microphone", "麦克风", "想要使用您的麦克风。"},
    {PermissionKind::CameraAndMicrophone, "camera-microphone", "摄像头和麦克风",
     "想要使用您的摄像头和麦克风。"},
    {PermissionKind::Screen, "screen", "屏幕共享", "想要共享您的屏幕。"},
    {PermissionKind::Clipboard, "clipboard", "读取剪贴板", "想要读取您的剪贴板。"},
    {PermissionKind::SiteData, "site-data", "网站数据", nullptr},
}};

// A kind without a row gets the first one, so the reference is valid for any value.
const KindText& TextOf(PermissionKind kind) {
    for (const KindText& text : kKinds) {
        if (text.kind == kind) {
            return text;
        }
    }
    return kKinds.front();
}

struct Parts {
    std::string scheme;
    std::string host;  // without brackets
    std::string port;  // empty when none is written
    bool ipv6 = false;
};

std::optional<Parts> Split(std::string_view url) {
    const std::size_t colon = url.find("://");
    if (colon == std::string_view::npos || colon == 0) {
        return std::nullopt;
    }
    Parts parts;
    parts.scheme = platform::AsciiLower(url.substr(0, colon));
    std::string_view authority = url.substr(colon + 3);
    // The path, query and fragment are cut off first, so that an "@" or ":" in them is not taken
    // for part of the host.
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    std::string_view host = authority;
    std::string_view port;
    // An IPv6 address has colons of its own, so the port is looked for after the bracket:
    // "[::1]:8080" gives "::1" and "8080".
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        host = authority.substr(1, close - 1);
        parts.ipv6 = true;
        if (authority.size() > close + 1 && authority[close + 1] == ':') {
            port = authority.substr(close + 2);
        }
    } else if (const std::size_t sep = authority.rfind(':'); sep != std::string_view::npos) {
        host = authority.substr(0, sep);
        port = authority.substr(sep + 1);
    }
    // A colon with nothing after it passes and counts as no port written.
    if (host.empty() || port.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    parts.host = platform::AsciiLower(host);
    parts.port = std::string(port);
    return parts;
}

std::string DefaultPort(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws") {
        return "80";
    }
    if (scheme == "https" || scheme == "wss") {
        return "443";
    }
    return {};
}

std::string HostText(const Parts& parts) {
    return parts.ipv6 ? "[" + parts.host + "]" : parts.host;
}

}  // namespace

std::string OriginOf(std::string_view url) {
    const auto parts = Split(url);
    if (!parts) {
        return {};
    }
    const std::string port = parts->port.empty() ? DefaultPort(parts->scheme) : parts->port;
    return parts->scheme + "://" + HostText(*parts) + (port.empty() ? "" : ":" + port);
}

std::string SiteLabel(std::string_view url) {
    const auto parts = Split(url);
    if (!parts) {
        return std::string(url);
    }
    const bool ownPort = parts->port.empty() || parts->port == DefaultPort(parts->scheme);
    return HostText(*parts) + (ownPort ? "" : ":" + parts->port);
}

std::string PermissionQuestion(const PermissionRequest& request) {
    const std::string site = SiteLabel(request.url);
    // This kind must be handled before the table is used: its row has a null wants, which cannot
    // be appended to a string.
    if (request.kind == PermissionKind::SiteData) {
        return site + " 想要在此使用 " + request.otherSite + " 的 Cookie 和网站数据。";
    }
    return site + " " + TextOf(request.kind).wants;
}

std::string_view KindKey(PermissionKind kind) {
    return TextOf(kind).key;
}

std::optional<PermissionKind> KindOfKey(std::string_view key) {
    for (const KindText& text : kKinds) {
        if (text.key == key) {
            return text.kind;
        }
    }
    return std::nullopt;
}

std::string KindLabel(PermissionKind kind) {
    return TextOf(kind).label;
}

}  // namespace browser
