#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace browser {

// What a page asks to use.
enum class PermissionKind {
    Geolocation,
    Notifications,
    Camera,
    Microphone,
    CameraAndMicrophone,
    Screen,
    Clipboard,
    // Its own cookies and data while it is embedded in another site's page.
    SiteData,
};

// One request of a page's document, as the engine put it.
struct PermissionRequest {
    PermissionKind kind = PermissionKind::Geolocation;
    // The address of the document that asks.
    std::string url;
    // For SiteData: the domain whose data it wants.
    std::string otherSite;
};

// A site's identity for remembered answers: scheme, host and port ("https://example.com:443").
// Empty for an address without a host (local files, our own pages, inline data): such pages
// are asked every time.
std::string OriginOf(std::string_view url);

// How the site is named to the user: its host, with the port when it is not the scheme's own.
// The whole address when it has no host.
std::string SiteLabel(std::string_view url);

// The question the bar asks, in the user's words.
std::string PermissionQuestion(const PermissionRequest& request);

// The kind's name in the answers file and the diagnostic log, and back.
std::string_view KindKey(PermissionKind kind);
std::optional<PermissionKind> KindOfKey(std::string_view key);
// What the kind is called in the list of remembered answers.
std::string KindLabel(PermissionKind kind);

}  // namespace browser
