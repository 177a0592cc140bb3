/*
 * Checks the record that carries a URL between processes, and its form as bytes. MakeUrlRecord
 * pads a URL into a buffer and UrlFromRecord reads it back; EncodeRecord and DecodeRecord turn a
 * record into a header with two 32-bit words plus the data, and back. Most cases sit right at a
 * size limit, where one byte decides between acceptance and refusal.
 */
#include "platform/CopyDataRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace platform {
namespace {

// The buffer holds the URL and at least one zero byte, rounded up to a multiple of 1024. So 1023
// bytes still fit in 1024, but 1024 bytes need 1025 and get 2048.
TEST(MakeUrlRecordTest, BuffersAreWholeKilobytesWithTheUrlAndZeroes) {
    struct Case {
        std::size_t urlBytes;
        std::size_t bufferBytes;
    };
    const Case cases[] = {
        {0, 1024},
        {1, 1024},
        {1023, 1024},
        {1024, 2048},
        {2047, 2048},
        {5000, 5120},
        {kMaxRecordBytes - 1, kMaxRecordBytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.urlBytes);
        const std::string url(c.urlBytes, 'u');
        const auto record = MakeUrlRecord(url);
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(record->dwData, 0u);
        ASSERT_EQ(record->data.size(), c.bufferBytes);
        EXPECT_EQ(std::string(record->data.begin(), record->data.begin() + c.urlBytes), url);
        EXPECT_TRUE(std::all_of(record->data.begin() + c.urlBytes, record->data.end(),
                                [](char byte) { return byte == '\0'; }));
        EXPECT_EQ(UrlFromRecord(*record), url);
    }
}

// A URL of kMaxRecordBytes leaves no room for the closing zero. A zero inside the URL would end it
// early for the reader, so it is refused instead of arriving cut. The explicit length 11 is needed
// because the string would otherwise stop at that zero.
TEST(MakeUrlRecordTest, RefusesWhatCannotArriveWhole) {
    const std::string cases[] = {
        std::string(kMaxRecordBytes, 'u'),
        std::string(kMaxRecordBytes * 4, 'u'),
        std::string("http://a/\0b", 11),
    };
    for (const std::string& url : cases) {
        SCOPED_TRACE(url.size());
        EXPECT_FALSE(MakeUrlRecord(url).has_value());
    }
}

// The data need not end in a zero, so reading must stop at its size too. The first word, 7 here,
// has no influence on the URL.
TEST(UrlFromRecordTest, StopsAtTheFirstNulOrTheEndOfTheData) {
    struct Case {
        std::vector<char> data;
        std::string url;
    };
    const Case cases[] = {
        {{}, ""},
        {{'\0', 'x'}, ""},
        {{'a', 'b', '\0', 'c', '\0'}, "ab"},
        {{'a', 'b', 'c'}, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(UrlFromRecord(CopyDataRecord{7, c.data}), c.url);
    }
}

// The largest allowed data size must still pass; the test after next goes one byte beyond it.
TEST(RecordCodecTest, RoundTripsEveryWordAndSize) {
    const CopyDataRecord cases[] = {
        {0, {}},
        {0xA1B2C3D4, {'x'}},
        {0, std::vector<char>(kClassicRecordBytes, '\xFF')},
        {1, std::vector<char>(kMaxRecordBytes, '\0')},
    };
    for (const CopyDataRecord& record : cases) {
        SCOPED_TRACE(record.data.size());
        const std::vector<char> bytes = EncodeRecord(record);
        ASSERT_EQ(bytes.size(), kRecordHeaderBytes + record.data.size());
        const auto decoded = DecodeRecord(bytes);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(decoded->dwData, record.dwData);
        EXPECT_EQ(decoded->data, record.data);
    }
}

// The size 0x0105, or 261 bytes, is written lowest byte first as 5, 1, 0, 0.
TEST(RecordCodecTest, WritesLittleEndianWords) {
    const std::vector<char> bytes = EncodeRecord({0x01020304, std::vector<char>(0x0105, 'a')});
    const std::vector<char> header(bytes.begin(), bytes.begin() + kRecordHeaderBytes);
    EXPECT_EQ(header, (std::vector<char>{4, 3, 2, 1, 5, 1, 0, 0}));
}

// Empty bytes are the sign of refusal, since even a record without data has a header.
TEST(RecordCodecTest, DoesNotWriteARecordNoReaderTakes) {
    EXPECT_TRUE(EncodeRecord({0, std::vector<char>(kMaxRecordBytes + 1, 'a')}).empty());
}

// Builds a header by hand, so that the declared size can disagree with the data. The first word is
// zero; Header(1024) ends in the bytes 0, 4, 0, 0.
std::vector<char> Header(uint32_t cbData) {
    std::vector<char> bytes = {0, 0, 0, 0};
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<char>(cbData >> shift & 0xFF));
    }
    return bytes;
}

// Takes the header by value and appends filler, leaving the declared size as it was.
std::vector<char> WithData(std::vector<char> bytes, std::size_t dataBytes) {
    bytes.resize(bytes.size() + dataBytes, 'd');
    return bytes;
}

TEST(RecordCodecTest, RefusesMalformedBytes) {
    struct Case {
        const char* what;
        std::vector<char> bytes;
    };
    // Declared and actual size must match exactly in both directions. In the case past the bound
    // they do match, so the limit alone can refuse it. The largest size would wrap to 7 if the 8
    // header bytes were added in 32 bits, and so seem to fit the bytes given.
    const Case cases[] = {
        {"nothing", {}},
        {"a cut header", {0, 0, 0, 0, 4, 0, 0}},
        {"less data than declared", WithData(Header(1024), 1023)},
        {"more data than declared", WithData(Header(4), 5)},
        {"a declared size past the bound",
         WithData(Header(kMaxRecordBytes + 1), kMaxRecordBytes + 1)},
        {"the largest declared size", WithData(Header(0xFFFFFFFF), 16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(DecodeRecord(c.bytes).has_value());
    }
}

}  // namespace
}  // namespace platform
