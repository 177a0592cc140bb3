/*
 * Turns a URL into a record of zero-padded bytes and back, and a record into a flat run of bytes
 * and back. A sender goes from MakeUrlRecord to EncodeRecord, a receiver from DecodeRecord to
 * UrlFromRecord. The size limit is checked in both directions.
 */
#include "platform/CopyDataRecord.h"

#include <algorithm>

#include "platform/RendezvousBytes.h"

namespace platform {
namespace {

// Room for the text and its NUL, in whole 1024-byte blocks.
std::size_t BufferSizeFor(std::size_t textBytes) {
    // The extra byte is the NUL: 1023 bytes of text need 1024 and fill one block, while 1024 need
    // 1025 and round up to 2048.
    const std::size_t needed = textBytes + 1;
    return (needed + kClassicRecordBytes - 1) / kClassicRecordBytes * kClassicRecordBytes;
}

}  // namespace

std::optional<CopyDataRecord> MakeUrlRecord(std::string_view url) {
    // A NUL inside would end the URL early on the other side.
    if (url.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t size = BufferSizeFor(url.size());
    if (size > kMaxRecordBytes) {
        return std::nullopt;
    }
    CopyDataRecord record;
    record.data.assign(size, '\0');
    // The buffer is already all zeros, so whatever follows the text is its terminator and padding.
    std::copy(url.begin(), url.end(), record.data.begin());
    return record;
}

std::string UrlFromRecord(const CopyDataRecord& record) {
    const auto end = std::find(record.data.begin(), record.data.end(), '\0');
    return std::string(record.data.begin(), end);
}

std::vector<char> EncodeRecord(const CopyDataRecord& record) {
    if (record.data.size() > kMaxRecordBytes) {
        return {};
    }
    std::vector<char> bytes;
    bytes.reserve(kRecordHeaderBytes + record.data.size());
    rendezvous::AppendLe32(bytes, record.dwData);
    rendezvous::AppendLe32(bytes, static_cast<uint32_t>(record.data.size()));
    bytes.insert(bytes.end(), record.data.begin(), record.data.end());
    return bytes;
}

std::optional<CopyDataRecord> DecodeRecord(std::span<const char> bytes) {
    if (bytes.size() < kRecordHeaderBytes) {
        return std::nullopt;
    }
    const uint32_t cbData = rendezvous::ReadLe32(bytes, 4);
    // The header check above keeps the subtraction from wrapping. A declared size of 1024 passes
    // only with 1032 bytes in all; both a short and an overlong message are refused.
    if (cbData > kMaxRecordBytes || bytes.size() - kRecordHeaderBytes != cbData) {
        return std::nullopt;
    }
    CopyDataRecord record;
    record.dwData = rendezvous::ReadLe32(bytes, 0);
    const auto data = bytes.subspan(kRecordHeaderBytes);
    record.data.assign(data.begin(), data.end());
    return record;
}

}  // namespace platform
