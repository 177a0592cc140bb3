// Feeds arbitrary bytes to the readers of what a second start sends: the record codec and the
// URL a window makes of it, the message header, and the reader that gathers messages from
// pieces as a window receives them.
// Whatever is accepted must survive a round trip unchanged.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CopyDataRecord.h"
#include "platform/RendezvousUrl.h"
#include "platform/RendezvousWire.h"
#include "platform/Utf8.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void CheckRecord(std::span<const char> bytes) {
    const auto record = platform::DecodeRecord(bytes);
    if (!record) {
        return;
    }
    Require(record->data.size() <= platform::kMaxRecordBytes);
    const std::vector<char> encoded = platform::EncodeRecord(*record);
    Require(std::equal(encoded.begin(), encoded.end(), bytes.begin(), bytes.end()));
    const std::string text = platform::UrlFromRecord(*record);
    Require(text.size() <= record->data.size());
    // What a window would load for it is UTF-8 through and through.
    if (const auto url = platform::UrlToOpen(text)) {
        for (std::string_view rest = *url; !rest.empty();) {
            const std::size_t length = platform::Utf8SequenceLength(rest);
            Require(length > 0);
            rest.remove_prefix(length);
        }
    }
}

void CheckHeader(std::span<const char> bytes) {
    namespace rdv = platform::rendezvous;
    if (bytes.size() < rdv::kMessageHeaderBytes) {
        return;
    }
    const auto header = rdv::DecodeMessageHeader(bytes.first(rdv::kMessageHeaderBytes));
    if (!header) {
        return;
    }
    // No accepted header may ask for more than the largest body there is.
    Require(header->length <= platform::kRecordHeaderBytes + platform::kMaxRecordBytes);
    const std::vector<char> body(header->length, '\0');
    const std::vector<char> encoded = rdv::EncodeMessage(header->type, header->reply, body);
    Require(std::equal(encoded.begin(), encoded.begin() + rdv::kMessageHeaderBytes, bytes.begin()));
}

// The first byte sets the piece size; the rest arrives in such pieces, message after message.
// Each message gathered must be exactly what its bytes encode.
void CheckReader(std::span<const char> bytes) {
    namespace rdv = platform::rendezvous;
    if (bytes.empty()) {
        return;
    }
    const std::size_t piece = static_cast<unsigned char>(bytes[0]) % 64 + 1;
    std::span<const char> rest = bytes.subspan(1);
    rdv::MessageReader reader;
    std::size_t messageStart = 0;
    std::size_t consumed = 0;
    while (!rest.empty()) {
        const std::span<char> space = reader.Space();
        Require(!space.empty());
        const std::size_t count = std::min({piece, space.size(), rest.size()});
        std::copy_n(rest.begin(), count, space.begin());
        rest = rest.subspan(count);
        consumed += count;
        const auto state = reader.Advance(count);
        if (state == rdv::MessageReader::State::Invalid) {
            Require(reader.Space().empty());
            return;
        }
        if (state == rdv::MessageReader::State::Complete) {
            const rdv::Message message = reader.Take();
            const std::vector<char> encoded =
                rdv::EncodeMessage(message.type, message.reply, message.body);
            const auto whole = bytes.subspan(1 + messageStart, consumed - messageStart);
            Require(std::equal(encoded.begin(), encoded.end(), whole.begin(), whole.end()));
            messageStart = consumed;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::span<const char> bytes(reinterpret_cast<const char*>(data), size);
    CheckRecord(bytes);
    CheckHeader(bytes);
    CheckReader(bytes);
    return 0;
}
