#pragma once

#include <string>
#include <string_view>

namespace platform {

// The text of a settings file put in the one shape the config parser reads without
// complaint: only blank lines, comments, group headers and named entries; every group once,
// its lines from all the places it appeared in file order; every entry of a group once, the
// last one written winning, as a profile reader takes it.
struct ProfileText {
    std::string text;
    // Some line could not be read and is left out.
    bool damaged = false;
};

ProfileText NormalizeProfileText(std::string_view bytes);

}  // namespace platform
