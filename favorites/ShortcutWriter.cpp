/*
 * Makes the text and the name of a shortcut file and hands both to the atomic writer.
 * WriteShortcut brings the URL into ASCII itself but takes the name as given, refusing only an
 * empty one or one with a slash, so a title has to go through SafeShortcutName first and, for a
 * repeated name, through NumberedName.
 */
#include "favorites/ShortcutWriter.h"

#include "favorites/TextCodec.h"
#include "platform/FileOps.h"
#include "platform/UrlText.h"
#include "platform/Utf8.h"

#include <idn2.h>

#include <algorithm>
#include <memory>

namespace favorites {
namespace {

constexpr std::size_t kNameLimit = 255 - 4;  // a file name's bytes, less ".url"
constexpr std::string_view kRefused = "\\:*?\"<>|/";

// A percent sign is kept as it is, so escapes already in the URL are not encoded twice: a blank
// becomes %20, and %20 stays %20.
std::string PercentEncoded(std::string_view text) {
    constexpr std::string_view kHex = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F) {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

struct IdnFree {
    void operator()(char* text) const { idn2_free(text); }
};

// A host that is not valid UTF-8 or that libidn2 rejects falls back to percent-encoding, so the
// result is ASCII in every case.
std::string AsciiHost(std::string_view host) {
    if (std::ranges::all_of(host, [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        return std::string(host);
    }
    char* converted = nullptr;
    const std::string input(host);
    if (platform::IsValidUtf8(host) &&
        idn2_to_ascii_8z(input.c_str(), &converted, IDN2_NONTRANSITIONAL) == IDN2_OK) {
        // libidn2 allocated the text, so idn2_free must release it; the return copies it into a
        // string before owned goes.
        const std::unique_ptr<char, IdnFree> owned(converted);
        return owned.get();
    }
    return PercentEncoded(host);
}

bool IsDeviceName(std::string_view name) {
    // Only the part before the first dot counts, in upper or lower case: con.txt matches CON. COM0
    // and COM10 do not match.
    std::string stem(name.substr(0, name.find('.')));
    std::ranges::transform(stem, stem.begin(),
                           [](char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; });
    for (const char* device : {"CON", "PRN", "AUX", "NUL"}) {
        if (stem == device) {
            return true;
        }
    }
    return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) &&
           stem[3] >= '1' && stem[3] <= '9';
}

}  // namespace

std::string AsciiUrl(std::string_view url) {
    const std::size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) {
        return PercentEncoded(url);
    }
    const std::size_t authorityStart = scheme + 3;
    const std::size_t authorityEnd = std::min(url.find_first_of("/?#", authorityStart), url.size());
    const std::string_view authority = url.substr(authorityStart, authorityEnd - authorityStart);
    const std::size_t at = authority.rfind('@');
    const std::string_view userinfo =
        at == std::string_view::npos ? "" : authority.substr(0, at + 1);
    std::string_view hostPort = authority.substr(userinfo.size());
    std::string_view port;
    // A bracketed IPv6 host has colons of its own, so it is not split and keeps its port: [::1]:80
    // goes to AsciiHost whole.
    if (const std::size_t colon = hostPort.rfind(':');
        colon != std::string_view::npos && !hostPort.starts_with('[')) {
        port = hostPort.substr(colon);
        hostPort = hostPort.substr(0, colon);
    }
    return PercentEncoded(url.substr(0, authorityStart)) + PercentEncoded(userinfo) +
           AsciiHost(hostPort) + PercentEncoded(port) + PercentEncoded(url.substr(authorityEnd));
}

std::string SafeShortcutName(std::string_view name) {
    std::string safe;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        safe += byte < 0x20 || byte == 0x7F || kRefused.find(c) != std::string_view::npos ? '_' : c;
    }
    constexpr std::string_view kTrimmed = ". ";
    std::string_view kept = platform::TrimBlanks(safe, kTrimmed);
    // The cut can expose a new trailing dot or blank, hence the second trim. It stops at 250
    // bytes, one short of the limit, to leave room for the underscore a device name gets.
    kept = platform::TrimBlanks(platform::Utf8Prefix(kept, kNameLimit - 1), kTrimmed);
    std::string result(kept);
    if (IsDeviceName(result)) {
        result += '_';
    }
    return result;
}

std::string NumberedName(std::string_view safeName, int number) {
    if (number <= 1) {
        return std::string(safeName);
    }
    const std::string suffix = " (" + std::to_string(number) + ")";
    // For number 2 the suffix takes 4 bytes, which leaves 247 of the 251 for the name.
    return std::string(platform::Utf8Prefix(safeName, kNameLimit - suffix.size())) + suffix;
}

WriteResult WriteShortcut(const std::string& folder, const std::string& name, std::string_view url,
                          bool replace, Flush flush) {
    if (name.empty() || name.find('/') != std::string::npos) {
        return WriteResult::Failed;
    }
    const std::string content = "[InternetShortcut]\r\nURL=" + AsciiUrl(url) + "\r\n";
    return platform::WriteFileAtomically(
        folder + "/" + name + ".url", content, 0644,
        replace ? platform::Replace::Anything : platform::Replace::Never, flush);
}

}  // namespace favorites
