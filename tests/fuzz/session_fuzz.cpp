// Feeds arbitrary bytes to the session codec: as a file, whatever is accepted must be within
// the bounds and encode back to the very same bytes; as pages, whatever is stored must read
// back as it was kept.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SessionFile.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void CheckFile(std::string_view bytes) {
    const auto session = platform::DecodeSession(bytes);
    if (!session) {
        return;
    }
    Require(session->pages.size() <= platform::kMaxSessionPages);
    Require(session->closed.size() <= platform::kMaxClosedPages);
    Require(session->pages.empty() ? session->active == 0
                                   : session->active < session->pages.size());
    for (const auto* list : {&session->pages, &session->closed}) {
        for (const auto& page : *list) {
            Require(platform::IsRestorableUrl(page.url));
        }
    }
    Require(platform::EncodeSession(*session) == bytes);
}

// NUL-separated fields, three to a page; the first byte picks the active page.
void CheckPages(std::string_view bytes) {
    if (bytes.empty()) {
        return;
    }
    platform::Session session;
    session.owner = {1, 2, "ab-cd"};
    session.active = static_cast<unsigned char>(bytes.front());
    bytes.remove_prefix(1);
    std::vector<std::string> fields;
    for (std::size_t end; (end = bytes.find('\0')) != std::string_view::npos;) {
        fields.emplace_back(bytes.substr(0, end));
        bytes.remove_prefix(end + 1);
    }
    fields.emplace_back(bytes);
    for (std::size_t at = 0; at + 2 < fields.size(); at += 3) {
        auto& list = fields[at].size() % 2 == 0 ? session.pages : session.closed;
        list.push_back({fields[at], fields[at + 1], fields[at + 2]});
    }
    const auto decoded = platform::DecodeSession(platform::EncodeSession(session));
    Require(decoded.has_value() && *decoded == platform::Restorable(session));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckFile(bytes);
    CheckPages(bytes);
    platform::StartTimeFromStat(bytes);
    return 0;
}
