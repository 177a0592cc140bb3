#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One tab as a session keeps it. `history` is the engine's own serialised back/forward
// state: opaque bytes, possibly empty.
struct SessionPage {
    std::string url;
    std::string title;
    std::string history;
    bool operator==(const SessionPage&) const = default;
};

// Who wrote a session file. A pid alone would be taken over by any later process that gets
// the number, so the process's start time (clock ticks after boot) and the boot go with it.
struct SessionOwner {
    long pid = 0;
    std::uint64_t startTime = 0;
    std::string bootId;
    bool operator==(const SessionOwner&) const = default;
};

// The pages of one main window in tab order, the active one, and the pages closed in it
// (oldest first) for reopening.
struct Session {
    SessionOwner owner;
    std::vector<SessionPage> pages;
    std::size_t active = 0;
    std::vector<SessionPage> closed;
    bool operator==(const Session&) const = default;
};

inline constexpr std::size_t kMaxSessionFileBytes = 8 << 20;
inline constexpr std::size_t kMaxSessionPages = 500;
inline constexpr std::size_t kMaxClosedPages = 20;
inline constexpr std::size_t kMaxSessionUrlBytes = 8192;
inline constexpr std::size_t kMaxSessionTitleBytes = 1024;
// A page's back/forward state past this is left out: the page comes back without its history.
inline constexpr std::size_t kMaxHistoryStateBytes = 256 << 10;

// Only web pages, the blank page and the start page come back: a restored tab must never
// run script from a stored URL (javascript:, data:) or open a local file on its own (file:).
bool IsRestorableUrl(std::string_view url);

// The session as it will be stored: pages that cannot be restored are left out (the active
// index follows its page, or the next one kept), at most kMaxSessionPages pages and
// kMaxClosedPages closed ones (the newest), titles made valid UTF-8 and cut to their bound,
// back/forward states past kMaxHistoryStateBytes dropped.
Session Restorable(Session session);

// The text of a session file. What the encoder writes is exactly what the decoder accepts:
// Restorable() is applied first, and back/forward states are left out of the pages that
// would take the file past kMaxSessionFileBytes.
std::string EncodeSession(const Session& session);
// Nothing for any text the encoder could not have written: damaged, cut short, another
// version, too large, or holding what Restorable() leaves out.
std::optional<Session> DecodeSession(std::string_view text);

// The start time in a /proc/<pid>/stat line; nothing for a line that does not parse or a
// process that has ended but not been reaped yet (a zombie).
std::optional<std::uint64_t> StartTimeFromStat(std::string_view stat);
// This boot's id from the kernel, empty when it cannot be read.
std::string BootId();
// The identity of a process still running, nothing when it is gone.
std::optional<SessionOwner> RunningProcess(long pid);
SessionOwner ThisProcess();
bool IsRunning(const SessionOwner& owner);

// $XDG_DATA_HOME/Zentrop/Tabrino/sessions (~/.local/share when the variable is unset).
std::string SessionsDir();
// "<pid>-<16 random hex digits>.session": no two windows, even of two processes with one pid
// in two boots, pick the same name.
std::string NewSessionFileName(long pid);
bool IsSessionFileName(std::string_view name);

// Replaces the file whole (temporary file in the same directory, fsync, rename), 0600, its
// directory made 0700 when missing. A symbolic link in the file's place is replaced, never
// followed.
bool WriteSessionFile(const std::string& path, const Session& session);
// The file's session. A file that cannot be read or decoded is renamed to
// "<path>.bad-<UTC time>" (see SetAside in FileOps.h), kept to look at but never read again,
// and gives nothing, as does a file that is gone.
std::optional<Session> ReadSessionFile(const std::string& path);
// Removes the file and what a write of it cut short left behind.
void RemoveSessionFile(const std::string& path);

}  // namespace platform
