#include "browser/RestrictedPort.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

#include "platform/UrlText.h"

namespace browser {
namespace {

// Sorted, for the binary search.
constexpr auto kRestrictedPorts = std::to_array<unsigned>(
    {0,    1,    7,    9,    11,   13,   15,   17,   19,   20,   21,   22,   23,   25,
     37,   42,   43,   53,   69,   77,   79,   87,   95,   101,  102,  103,  104,  109,
     110,  111,  113,  115,  117,  119,  123,  135,  137,  139,  143,  161,  179,  389,
     427,  465,  512,  513,  514,  515,  526,  530,  531,  532,  540,  548,  554,  556,
     563,  587,  601,  636,  989,  990,  993,  995,  1719, 1720, 1723, 2049, 3659, 4045,
     4190, 5060, 5061, 6000, 6566, 6665, 6666, 6667, 6668, 6669, 6679, 6697, 10080});
static_assert(std::ranges::is_sorted(kRestrictedPorts));

// The port written in the address's authority; none when it has no authority or no port.
std::optional<unsigned> PortOf(std::string_view url, std::string_view scheme) {
    std::string_view rest = url.substr(scheme.size() + 1);
    if (!rest.starts_with("//")) {
        return std::nullopt;
    }
    rest.remove_prefix(2);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    if (authority.starts_with('[')) {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        authority.remove_prefix(close + 1);
    }
    const auto colon = authority.rfind(':');
    if (colon == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view digits = authority.substr(colon + 1);
    unsigned port = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return port;
}

}  // namespace

bool IsOnRestrictedPort(std::string_view url) {
    const std::string scheme = platform::AsciiLower(platform::SchemeOf(url));
    if (scheme.empty() || scheme == "file") {
        return false;
    }
    const auto port = PortOf(url, scheme);
    if (!port || !std::ranges::binary_search(kRestrictedPorts, *port)) {
        return false;
    }
    // File transfer keeps its own ports.
    return !(scheme == "ftp" && (*port == 21 || *port == 22));
}

}  // namespace browser
