// Feeds arbitrary bytes to the readers of what a second start sends: the record codec and the
// message header. Whatever is accepted must survive a round trip unchanged.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/CopyDataRecord.h"
#include "platform/RendezvousWire.h"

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
    Require(platform::UrlFromRecord(*record).size() <= record->data.size());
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::span<const char> bytes(reinterpret_cast<const char*>(data), size);
    CheckRecord(bytes);
    CheckHeader(bytes);
    return 0;
}
