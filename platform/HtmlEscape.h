#pragma once

#include <string>
#include <string_view>

namespace platform {

// Text made safe to stand in HTML, both between tags and inside a quoted attribute.
std::string HtmlEscape(std::string_view text);

}  // namespace platform
