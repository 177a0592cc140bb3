// Feeds arbitrary text to the address box's fix-up of what was typed: it must give nothing for
// blank text only, and the same result for the same text; the percent encoding it uses must
// keep only safe characters and decode back to its input.

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "browser/TypedText.h"
#include "platform/UrlText.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

int HexValue(char c) {
    return c <= '9' ? c - '0' : c - 'A' + 10;
}

std::string PercentDecoded(const std::string& text) {
    std::string out;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '%') {
            out += static_cast<char>(HexValue(text[at + 1]) * 16 + HexValue(text[at + 2]));
            at += 2;
        } else {
            out += text[at];
        }
    }
    return out;
}

bool IsBlank(const std::string& text) {
    for (const unsigned char c : text) {
        if (std::isspace(c) == 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // A path "exists" by a rule of its own bytes, so both answers are reached.
    const browser::TypedTextRules rules{"http://search.test/s?q=%s&from=box",
                                        [](const std::string& path) { return path.size() % 2; }};
    const std::string url = browser::UrlForTypedText(text, rules);
    Require(url.empty() == IsBlank(text));
    Require(browser::UrlForTypedText(text, rules) == url);

    for (const bool keepSlashes : {false, true}) {
        const std::string encoded = platform::PercentEncode(text, keepSlashes);
        for (std::size_t at = 0; at < encoded.size(); ++at) {
            const unsigned char c = encoded[at];
            Require(std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '%' ||
                    (keepSlashes && c == '/'));
            if (c == '%') {
                Require(at + 2 < encoded.size() && std::isxdigit(encoded[at + 1]) &&
                        std::isxdigit(encoded[at + 2]));
            }
        }
        Require(PercentDecoded(encoded) == text);
    }
    return 0;
}
