#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The record one process hands to another: a caller-defined word and a block of bytes.
// cbData is data.size().
struct CopyDataRecord {
    uint32_t dwData = 0;
    std::vector<char> data;
};

// The classic URL record: dwData 0 and a zero-filled 1024-byte buffer holding URL + NUL.
inline constexpr std::size_t kClassicRecordBytes = 1024;
// No record is made, written or accepted with more data than this.
inline constexpr std::size_t kMaxRecordBytes = 64 * 1024;
// dwData and cbData, 32 bits each, little-endian, ahead of the data on the wire.
inline constexpr std::size_t kRecordHeaderBytes = 8;

// URLs of up to 1023 bytes give the classic record; longer ones go whole in a buffer of the
// next multiple of 1024 bytes. Null when the URL holds a NUL or does not fit kMaxRecordBytes.
std::optional<CopyDataRecord> MakeUrlRecord(std::string_view url);

// The text up to the first NUL, never beyond cbData bytes.
std::string UrlFromRecord(const CopyDataRecord& record);

// Empty when the record is larger than kMaxRecordBytes, as no reader would take it.
std::vector<char> EncodeRecord(const CopyDataRecord& record);

// Null unless the bytes are exactly one record whose declared size matches and is in bounds.
std::optional<CopyDataRecord> DecodeRecord(std::span<const char> bytes);

}  // namespace platform
