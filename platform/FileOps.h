#pragma once

#include <sys/types.h>

#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

// The file operations every layer shares: plain C++ and POSIX. Each one works on file systems
// that lack some of the kernel's features (network and user-space file systems) and never
// puts a file over one it was not asked to replace.
namespace platform {

// Writes all of bytes to fd, going on after interruptions; false on any failure.
bool WriteAll(int fd, std::string_view bytes);
// The folder part of a path: "." for a bare name, "/" for a name in the root.
std::string DirectoryOf(const std::string& path);
// Makes a rename in the folder durable.
void SyncDirectory(const std::string& dir);

// Whether something has the name, a dangling symbolic link included. A name that cannot be
// looked up (a folder without search access) counts as taken, so nothing is put over it.
bool NameIsTaken(const std::string& path);
// Whether the path leads to a file or folder, its symbolic links followed.
bool PathLeadsSomewhere(const std::string& path);

enum class MoveResult { Moved, Exists, Failed };
// Gives `from` the name `to` only while no file has that name. Where the file system refuses
// the kernel's no-replace rename (network and many user-space file systems), a file gets a
// hard link at `to` and loses its old name; a folder, or a file on a file system without hard
// links, takes `to` by creating it exclusively and renaming over that empty stand-in.
MoveResult MoveNoReplace(const std::string& from, const std::string& to);

// What a write may put its new file over.
enum class Replace {
    Never,     // only a free name is taken
    Anything,  // whatever has the name, a symbolic link itself (not what it leads to) included
    NotALink,  // a file or nothing; a symbolic link at the name fails the write
};
// When the written file must be on the disk.
enum class Sync {
    Now,       // before the call returns: the file and its folder
    ByCaller,  // later, by the caller (one sync of the file system after many writes)
};
enum class WriteResult { Written, Exists, Failed };
// Puts bytes at path whole or not at all: a hidden temporary file in the same folder,
// ".<name>.XXXXXX", with the given mode, held locked while it is written (so that a writer
// that died leaves one nobody holds), then renamed into place. The folder must exist.
WriteResult WriteFileAtomically(const std::string& path, std::string_view bytes, mode_t mode,
                                Replace replace = Replace::Anything, Sync sync = Sync::Now);

// How a file that could not be read is kept for the user to look at.
enum class Aside {
    Move,        // the path is left free for a new file
    SecondName,  // the path keeps the file until a writer replaces it, so no reader finds none
};
// Gives a damaged file the name "<path>.<label>-<UTC time>", or that with "-1", "-2"...
// when it is taken, never over another file. The new name; empty when nothing was at the
// path; nothing when the file could not be set aside.
std::optional<std::string> SetAside(const std::string& path, std::string_view label,
                                    std::time_t now, Aside how = Aside::Move);

enum class ReadState { Read, Missing, NotAFile, TooLarge, Unreadable };
struct FileRead {
    ReadState state = ReadState::Missing;
    std::string bytes;  // what was read; empty unless the state is Read
};
struct ReadLimits {
    std::size_t bytes;
    bool cutAtLimit = false;  // a longer file gives its first `bytes`, else it is TooLarge
    bool followLinks = true;  // else a symbolic link at the name is NotAFile
};
// Reads a regular file, at most limits.bytes of it, going on after interruptions. A FIFO or
// a device in the file's place never blocks the read: it is NotAFile.
FileRead ReadBounded(const std::string& path, const ReadLimits& limits);
// The same for a name in an open folder.
FileRead ReadBoundedAt(int folderFd, const char* name, const ReadLimits& limits);

}  // namespace platform
