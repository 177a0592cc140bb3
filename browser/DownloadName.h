#pragma once

#include <string>
#include <string_view>

namespace browser {

// The longest file name a download gets, in bytes: room is left below the usual 255 for a
// number and for the suffixes of the files written while it runs.
inline constexpr std::size_t kMaxDownloadNameBytes = 200;

// What a download is called when the server suggests nothing usable.
inline constexpr const char* kDefaultDownloadName = "下载";

// The server's suggested name made into a plain file name of the download folder: no path
// separators, no leading dots, no control characters, valid UTF-8, at most
// kMaxDownloadNameBytes bytes cut between characters and keeping the extension.
std::string SafeDownloadName(std::string_view suggested);

// The name with " (n)" before its extension; n = 0 is the name itself.
std::string NumberedName(const std::string& name, unsigned n);

}  // namespace browser
