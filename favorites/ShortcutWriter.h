#pragma once

#include <string>
#include <string_view>

#include "platform/FileOps.h"

namespace favorites {

// A URL as plain ASCII, so that any reader of the file can open it: a non-ASCII host in its
// punycode form, every other byte outside printable ASCII (blanks and line breaks included)
// percent-encoded.
std::string AsciiUrl(std::string_view url);

// A name that can be a shortcut's file name here and on a synced Windows disk: "/", NUL, the
// control characters and \ : * ? " < > | become "_", leading and trailing dots and blanks go
// (a leading dot would hide it), the devices' names (CON, NUL, COM1...) get a "_", and it is cut
// at a character to leave room for ".url". Empty when nothing is left.
std::string SafeShortcutName(std::string_view name);

// A safe name numbered for the n-th of its kind in one folder: the name itself for 1, else
// "name (n)", the name cut at a character first so that the whole still fits.
std::string NumberedName(std::string_view safeName, int number);

using platform::WriteResult;

// When a written shortcut reaches the disk: before the call returns, or when the caller syncs
// the file system once for a whole batch (a sync per file would make a large import crawl).
using Flush = platform::Sync;

// Writes "<folder>/<name>.url" holding the URL in ASCII, all at once: a temporary file beside
// it is written, flushed to disk and renamed over the name, so a reader never sees half a file
// and a symbolic link there is replaced, not followed. An existing name is kept and reported
// unless `replace` is set, on file systems without the kernel's no-replace rename too.
WriteResult WriteShortcut(const std::string& folder, const std::string& name, std::string_view url,
                          bool replace, Flush flush = Flush::Now);

}  // namespace favorites
