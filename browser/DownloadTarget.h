#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/UniqueFd.h"

namespace browser {

// Where one download is written: "<name>.part" in the download folder, made by us and only
// by us, renamed to a free name when the data are complete. It never opens, truncates,
// renames over or deletes a file it did not make.
class DownloadTarget {
  public:
    // Why a claim failed: every name up to the last number is taken, the folder cannot be
    // written (missing, read-only, not ours), or its file system is full.
    enum class Refusal { kNoFreeName, kNotWritable, kFull };

    // Claims the first free name of "name", "name (1)", "name (2)" ... in dir: one that does
    // not exist, and whose part file (and each of partCompanions appended to the part's path,
    // files the writer may make beside it) does not exist either; the part file is created
    // exclusively. Empty when no name could be claimed, and why in refusal when given.
    static std::optional<DownloadTarget> Claim(const std::string& dir, const std::string& name,
                                               const std::vector<std::string>& partCompanions = {},
                                               Refusal* refusal = nullptr);

    // The name Claim would take now, without making anything.
    static std::optional<std::string> FreeName(const std::string& dir, const std::string& name,
                                               const std::vector<std::string>& partCompanions = {});
    // For a file the user chose to replace: the data go to the first free part file of
    // "name.part", "name (1).part" ... and replace dir/name only once complete.
    static std::optional<DownloadTarget> ClaimReplacing(
        const std::string& dir, const std::string& name,
        const std::vector<std::string>& partCompanions = {}, Refusal* refusal = nullptr);

    const std::string& PartPath() const { return partPath; }
    // The part file as the claim, or the writer replacing it, made it: its device and inode,
    // which no other file has while it exists, and the time it was written (its making: the
    // writer writes beside it), which tells a later file that got the same inode apart.
    struct FileId {
        unsigned long long device = 0;
        unsigned long long inode = 0;
        long long modifiedNs = 0;
        bool operator==(const FileId&) const = default;
    };
    FileId PartId() const { return partId; }
    static FileId IdOf(const struct stat& info);
    // The name the data will get when complete (another number if it is taken by then).
    const std::string& FinalPath() const { return finalPath; }

    // The writer replaced the part file with one of its own: that one is ours too.
    void Adopt();
    // Moves the complete part file to the first free numbered name, never over an existing
    // file (over the chosen one only when claimed to replace it). Returns where the data are: the
    // new name, or the part file itself when this file system cannot rename without replacing;
    // empty when the part file is gone.
    std::optional<std::string> Complete();
    // Removes the part file if it is still one we made.
    void Abandon();

  private:
    using Fd = platform::UniqueFd;

    DownloadTarget(std::string dir, std::string name, unsigned number, Fd part);
    static std::optional<DownloadTarget> ClaimFirstFree(
        const std::string& dir, const std::string& name,
        const std::vector<std::string>& partCompanions, bool replacing, Refusal* refusal);
    bool IsOurs(const std::string& path) const;

    std::string dir;
    std::string name;
    unsigned number;
    std::string partPath;
    std::string finalPath;
    FileId partId;
    bool replaces = false;
    // Open while we may still remove the part file: a file of ours that is gone cannot lend
    // its identity to a stranger's new one.
    std::vector<Fd> ours;
};

}  // namespace browser
