#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A script URL runs in whatever page loads it, so no other process may hand one over. Leading
// spaces and control characters, and tabs and line breaks anywhere, are passed over as a URL
// reader would.
bool IsScriptUrl(std::string_view url);

// What a window loads for a URL handed over by another start: null for a script URL, else the
// text with each byte that is not part of well-formed UTF-8 percent-encoded, so the engine is
// given the URL the bytes stand for.
std::optional<std::string> UrlToOpen(std::string_view handedOver);

}  // namespace platform
