/*
 * Decodes UTF-8 by hand and converts to GB18030 or from GBK through iconv. An iconv descriptor
 * carries conversion state and must not be used by two threads at once, so the two conversion
 * functions each keep a Converter per thread and reuse it between calls. A code point that cannot
 * be converted gives an empty string, a bad GBK byte a replacement character.
 */
#include "favorites/TextCodec.h"

#include "platform/Utf8.h"

#include <iconv.h>

#include <array>
#include <cerrno>

namespace favorites {
namespace {

// One iconv descriptor, closed when it goes.
class Converter {
  public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    ~Converter() {
        if (Valid()) {
            iconv_close(cd_);
        }
    }

    bool Valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts as much as it can; returns false at the first byte it cannot convert, which
    // input then points at.
    bool Convert(std::string_view& input, std::string& output) {
        // The descriptor is reused, so state left by an earlier conversion that broke off has to
        // be cleared first.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        bool ok = true;
        while (inLeft > 0) {
            std::array<char, 1024> buffer;
            char* out = buffer.data();
            std::size_t outLeft = buffer.size();
            const std::size_t result = iconv(cd_, &in, &inLeft, &out, &outLeft);
            output.append(buffer.data(), out);
            // E2BIG only means that the 1024-byte buffer is full; what it held has been appended,
            // and the loop goes on with an empty one. Other errors leave in at the offending byte.
            if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
                ok = false;
                break;
            }
        }
        input = std::string_view(in, inLeft);
        return ok;
    }

  private:
    iconv_t cd_;
};

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

DecodedChar DecodeUtf8Char(std::string_view text, std::size_t at) {
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byteAt(at);
    if (lead < 0x80) {
        return {lead, 1};
    }
    std::size_t length = 0;
    char32_t code = 0;
    char32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, minimum = 0x10000;
    } else {
        return {};
    }
    if (at + length > text.size()) {
        return {};
    }
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byteAt(at + i);
        if ((next & 0xC0) != 0x80) {
            return {};
        }
        code = (code << 6) | (next & 0x3F);
    }
    // The lead byte alone does not rule these out: E0 80 80 gives 0, below the minimum 0x800, and
    // ED A0 80 gives the surrogate 0xD800.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return {};
    }
    return {code, length};
}

std::string CodePointToGb18030(char32_t code) {
    std::string utf8;
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return utf8;
    }
    platform::AppendUtf8(utf8, code);
    thread_local Converter toGb18030("GB18030", "UTF-8");
    std::string out;
    std::string_view input = utf8;
    if (!toGb18030.Valid() || !toGb18030.Convert(input, out)) {
        return {};
    }
    return out;
}

std::string GbkToUtf8(std::string_view bytes) {
    thread_local Converter fromGbk("UTF-8", "GBK");
    std::string out;
    if (!fromGbk.Valid()) {
        return out;
    }
    while (!bytes.empty()) {
        if (fromGbk.Convert(bytes, out)) {
            break;
        }
        // Convert has moved bytes up to the one it could not convert; dropping just that one gives
        // the next round less input, so the loop ends.
        out += kReplacement;
        bytes.remove_prefix(1);
    }
    return out;
}

std::string_view CutBetweenCharacters(std::string_view text, std::size_t limit, bool utf8) {
    if (text.size() <= limit) {
        return text;
    }
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    std::size_t cut = limit;
    if (utf8) {
        // The byte at cut is the first one dropped; if it continues a character, the cut moves
        // back to that character's start. With two 3-byte characters and limit 4 the cut is 3.
        while (cut > 0 && (byteAt(cut) & 0xC0) == 0x80) {
            --cut;
        }
        return text.substr(0, cut);
    }
    // GBK has no mark on a trail byte, so the characters are counted from the start.
    cut = 0;
    // The text is longer than limit and cut never passes limit, so byteAt stays in range. Two
    // double-byte characters with limit 3 give a cut of 2.
    for (;;) {
        const std::size_t length = byteAt(cut) >= 0x81 && byteAt(cut) != 0xFF ? 2 : 1;
        if (cut + length > limit) {
            return text.substr(0, cut);
        }
        cut += length;
    }
}

}  // namespace favorites
