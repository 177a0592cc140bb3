#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace browser {

// The site of a web address: its scheme and registrable domain ("https://example.co.uk" for
// "https://www.example.co.uk:8443/a"), the whole host for an IP address or a host that is
// itself a public suffix ("http://localhost", "http://127.0.0.1"). The port is no part of it.
// Empty for anything but http and https: those pages never share a web process.
std::string SiteOf(std::string_view url);

// Views one web process holds before the next page of its site gets a process of its own,
// so one runaway page cannot take every tab with it.
inline constexpr std::size_t kViewsPerProcess = 6;

// An open page as the sharing rule sees it.
struct ProcessPage {
    std::string site;   // the site of what it shows
    int process = 0;    // which web process it runs in
    bool gone = false;  // its web process ended and it has not loaded since
};

// The index of the page whose web process a new page of site may share: one of that site,
// in a process that is running, holds pages of that site alone and fewer than cap of them.
// Nullopt when none may, or site is empty.
std::optional<std::size_t> PageToJoin(const std::vector<ProcessPage>& pages, std::string_view site,
                                      std::size_t cap = kViewsPerProcess);

}  // namespace browser
