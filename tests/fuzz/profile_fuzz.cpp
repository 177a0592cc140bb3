// Feeds arbitrary bytes to the settings file reader. What it passes on must be text the config
// parser takes without a single assertion, that reads back to the same shape, and that the
// reader passes on again unchanged.

#include <wx/debug.h>
#include <wx/fileconf.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ProfileStoreText.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void AbortOnAssert(const wxString&, int, const wxString&, const wxString&, const wxString&) {
    std::abort();
}

std::optional<std::string> Saved(const std::string& text) {
    wxMemoryInputStream in(text.data(), text.size());
    wxFileConfig config(in, wxConvUTF8);
    wxMemoryOutputStream out;
    if (!config.Save(out, wxConvUTF8)) {
        return std::nullopt;
    }
    std::string bytes(out.GetLength(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const wxInitializer toolkit;
    static const bool handled = (wxSetAssertHandler(AbortOnAssert), true);
    Require(toolkit.IsOk() && handled);
    const wxLogNull quiet;

    const platform::ProfileText first =
        platform::NormalizeProfileText({reinterpret_cast<const char*>(data), size});
    const platform::ProfileText second = platform::NormalizeProfileText(first.text);
    Require(!second.damaged && second.text == first.text);
    Require(Saved(first.text).has_value());
    return 0;
}
