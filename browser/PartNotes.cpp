/*
 * Records each part file in a small note together with the process that made it, and later clears
 * up after processes that have ended. Note encodes the record and writes it under a fresh name;
 * RemoveLeftovers reads every note in the folder back, passes over those whose owner still runs,
 * and deletes a part file only if it matches the record. The state lives in the folder, not in the
 * object, so one run can clean up after another.
 */
#include "browser/PartNotes.h"

#include <dirent.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>

#include "platform/FileOps.h"
#include "platform/SessionFile.h"
#include "platform/XdgDirs.h"

namespace browser {
namespace {

constexpr std::string_view kSuffix = ".part-note";
// Decode wants this line exactly. After a change here, older notes no longer decode, and
// RemoveLeftovers then deletes them but leaves their part files in place.
constexpr std::string_view kHeader = "tabrino-part-note 1";
// A note holds one path: far less than this.
constexpr std::size_t kMaxNoteBytes = 64 * 1024;

struct Note {
    platform::SessionOwner owner;
    DownloadTarget::FileId id;
    std::string path;
};

// A path may contain tabs and line breaks, which separate fields and lines in a note; as hex it
// cannot break the format. "a", tab, "b" becomes "610962". The loop variable must be unsigned: a
// negative char would print as "ffffffe4", cut to "ff", instead of "e4".
std::string Hex(std::string_view bytes) {
    std::string text;
    for (const unsigned char c : bytes) {
        std::array<char, 3> digits{};
        std::snprintf(digits.data(), digits.size(), "%02x", c);
        text += digits.data();
    }
    return text;
}

std::optional<std::string> FromHex(std::string_view text) {
    if (text.size() % 2 != 0) {
        return std::nullopt;
    }
    std::string bytes;
    for (std::size_t at = 0; at < text.size(); at += 2) {
        unsigned value = 0;
        if (std::sscanf(std::string(text.substr(at, 2)).c_str(), "%2x", &value) != 1) {
            return std::nullopt;
        }
        bytes += static_cast<char>(value);
    }
    return bytes;
}

// Writes three lines: the header, the owner with process id, start time and boot id, and the file
// with device, inode, time and hex path. Decode depends on this order.
std::string Encode(const Note& note) {
    std::ostringstream text;
    text << kHeader << "\nowner\t" << note.owner.pid << '\t' << note.owner.startTime << '\t'
         << note.owner.bootId << "\nfile\t" << note.id.device << '\t' << note.id.inode << '\t'
         << note.id.modifiedNs << '\t' << Hex(note.path) << "\n";
    return text.str();
}

// An empty field at the end of the line is not returned: "owner", "12", "34" and an empty boot id
// come back as three fields, not four.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream parts(line);
    for (std::string field; std::getline(parts, field, '\t');) {
        fields.push_back(field);
    }
    return fields;
}

// The whole text must be the number: "12" passes, while "12x" and an empty text fail.
template <typename Number>
bool ParseNumber(const std::string& text, Number& value) {
    std::istringstream digits(text);
    return static_cast<bool>(digits >> value) && digits.peek() == EOF;
}

std::optional<Note> Decode(const std::string& text) {
    std::istringstream lines(text);
    std::string header;
    std::string ownerLine;
    std::string fileLine;
    if (!std::getline(lines, header) || header != kHeader || !std::getline(lines, ownerLine) ||
        !std::getline(lines, fileLine)) {
        return std::nullopt;
    }
    const auto owner = Fields(ownerLine);
    const auto file = Fields(fileLine);
    Note note;
    // The owner line may have three fields, since an empty boot id is lost in splitting. The file
    // line needs exactly five, its tag included, because its last field is the path and may not be
    // empty.
    if (owner.size() < 3 || owner[0] != "owner" || !ParseNumber(owner[1], note.owner.pid) ||
        !ParseNumber(owner[2], note.owner.startTime) || file.size() != 5 || file[0] != "file" ||
        !ParseNumber(file[1], note.id.device) || !ParseNumber(file[2], note.id.inode) ||
        !ParseNumber(file[3], note.id.modifiedNs)) {
        return std::nullopt;
    }
    note.owner.bootId = owner.size() > 3 ? owner[3] : "";
    auto path = FromHex(file[4]);
    if (!path || path->empty()) {
        return std::nullopt;
    }
    note.path = std::move(*path);
    return note;
}

std::optional<std::string> ReadNote(int dirFd, const char* name) {
    // The name is resolved against the open folder, so the note read is in the same folder that is
    // being listed.
    auto read =
        platform::ReadBoundedAt(dirFd, name, {.bytes = kMaxNoteBytes, .followLinks = false});
    if (read.state != platform::ReadState::Read) {
        return std::nullopt;
    }
    return std::move(read.bytes);
}

bool IsPlainFile(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Whether path still names the part file as it was made: the engine writes its data beside
// it, so it is still empty.
bool IsNotedPart(const std::string& path, const DownloadTarget::FileId& id) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0 &&
           DownloadTarget::IdOf(info) == id;
}

// Gives names such as "4242-00000000000000ff.part-note": process id, sixteen hex digits, suffix.
// The digits tell apart the notes of one process, and those of a later process that gets the same
// id.
std::string NoteName() {
    std::uint64_t bits = 0;
    // Without eight random bytes, a stack address mixed with the clock supplies the digits.
    if (getrandom(&bits, sizeof bits, 0) != static_cast<ssize_t>(sizeof bits)) {
        bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&bits)) ^
               static_cast<std::uint64_t>(time(nullptr));
    }
    std::array<char, 17> digits{};
    std::snprintf(digits.data(), digits.size(), "%016llx", static_cast<unsigned long long>(bits));
    return std::to_string(getpid()) + "-" + digits.data() + std::string(kSuffix);
}

}  // namespace

PartNotes::PartNotes(std::string dir) : dir(std::move(dir)) {}

std::string PartNotes::DefaultDir() {
    return platform::ProfileDir(platform::DataHome()) + "/Tabrino/downloads";
}

std::string PartNotes::Note(const std::string& partPath, DownloadTarget::FileId id) const {
    if (!platform::MakeDirs(dir, 0700)) {
        return "";
    }
    const std::string path = dir + "/" + NoteName();
    // Whole or not at all, so a note is never read half written.
    const auto written = platform::WriteFileAtomically(
        path, Encode({platform::ThisProcess(), id, partPath}), 0600, platform::Replace::Never);
    return written == platform::WriteResult::Written ? path : "";
}

void PartNotes::Forget(const std::string& notePath) {
    // Note returns an empty path when it fails, so its result can be passed here unchecked.
    if (!notePath.empty()) {
        unlink(notePath.c_str());
    }
}

std::vector<std::string> PartNotes::RemoveLeftovers(
    const std::vector<std::string>& companions) const {
    std::vector<std::string> removed;
    // The pointer closes the folder on every way out. A folder that cannot be opened, such as one
    // not yet made, means nothing to remove.
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(dir.c_str()), closedir);
    if (!listing) {
        return removed;
    }
    // This descriptor belongs to listing: it must not be closed separately and is valid only as
    // long as listing is.
    const int dirFd = dirfd(listing.get());
    while (const dirent* entry = readdir(listing.get())) {
        const std::string_view name = entry->d_name;
        if (name.starts_with('.') || !name.ends_with(kSuffix)) {
            continue;
        }
        const auto text = ReadNote(dirFd, entry->d_name);
        // A note that cannot be read or decoded yields nothing; it skips both tests below and is
        // simply deleted.
        const auto note = text ? Decode(*text) : std::nullopt;
        if (note && platform::IsRunning(note->owner)) {
            continue;
        }
        if (note && IsNotedPart(note->path, note->id)) {
            // The companions go before the part file. If the run is cut short between them, the
            // part file and its note still match, and the next start finishes the work; in the
            // other order the companions would be left with nothing to identify them.
            for (const auto& companion : companions) {
                if (const std::string beside = note->path + companion; IsPlainFile(beside)) {
                    unlink(beside.c_str());
                }
            }
            if (unlink(note->path.c_str()) == 0) {
                removed.push_back(note->path);
            }
        }
        // The note goes even when its part file no longer matches: that file is then left alone
        // for good.
        unlinkat(dirFd, entry->d_name, 0);
    }
    return removed;
}

}  // namespace browser
