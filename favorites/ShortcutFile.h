#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace favorites {

// Internet shortcut (.url) files: initialisation-file text, section "InternetShortcut", key
// "URL". Only this much of a file is ever read, however large it is.
constexpr std::size_t kShortcutReadLimit = 64 * 1024;

// The keyed reading: the value of key URL in section InternetShortcut, decoded as UTF-8 or GBK
// as its whole tells, cut between characters at most at 2047 bytes; "" when the section or key
// is missing.
std::string ParseShortcutKeyed(std::string_view bytes);

// The text-search reading: everything after the first "URL=" anywhere up to the first following
// "Modified" or the end, line break included, decoded; nothing when there is no "URL=".
std::optional<std::string> ParseShortcutText(std::string_view bytes);

// The keyed reading of a file; "" for a missing or unreadable file.
std::string ReadShortcutKeyed(const std::string& path);

enum class ReadStatus { Ok, NoUrl, Unreadable };
struct TextReading {
    ReadStatus status;
    std::string url;
};
TextReading ReadShortcutText(const std::string& path);

// A URL's bytes as UTF-8: taken as they are when they are valid UTF-8, else read as GBK, the
// code page such files are written in on Chinese Windows.
std::string DecodeShortcutBytes(std::string_view bytes);

// At most kShortcutReadLimit bytes from the start of a regular file; nothing when it cannot be
// opened or is no regular file (a FIFO would block, a device never ends).
std::optional<std::string> ReadShortcutPrefix(const std::string& path);
// The same for a file named relative to an open folder.
std::optional<std::string> ReadShortcutPrefixAt(int folderFd, const char* name);

}  // namespace favorites
