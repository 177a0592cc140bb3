#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace platform::rendezvous {

// Fixed little-endian integers, so both ends agree whatever they were built for.

inline void AppendLe16(std::vector<char>& out, uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

inline void AppendLe32(std::vector<char>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

// The caller has checked that the bytes are there.
inline uint16_t ReadLe16(std::span<const char> bytes, std::size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                 static_cast<unsigned char>(bytes[at + 1]) << 8);
}

inline uint32_t ReadLe32(std::span<const char> bytes, std::size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

}  // namespace platform::rendezvous
