#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace favorites {

// Bookmarks read from another browser or a bookmarks file, as a flat list in document order: a
// folder always stands before everything in it, so the list can be written out in one pass and
// no depth of nesting costs stack. Whatever a source holds, the tree stays bounded: folders
// nested deeper than kMaxFolderDepth give their entries to the deepest folder allowed, and past
// kMaxBookmarks bookmarks or kMaxFolders folders further ones are left out or merged.
class BookmarkTree {
  public:
    static constexpr int kTop = -1;  // the parent of the entries at the top level
    static constexpr int kMaxFolderDepth = 64;
    static constexpr std::size_t kMaxBookmarks = 100'000;
    static constexpr std::size_t kMaxFolders = 20'000;

    struct Entry {
        int parent = kTop;
        std::string title;
        std::string url;  // empty for a folder
        bool isFolder = false;
        int depth = 0;  // 0 at the top level
    };

    // The folder that holds what the source has in a folder `title` inside `parent`: a new
    // folder, or `parent` itself when no further folder may be made.
    int AddFolder(int parent, std::string_view title);
    // Adds a bookmark, or counts it as skipped: a "javascript:" or "place:" one (a script, a
    // query) and one without a URL; past the limit it is counted as left out.
    void AddBookmark(int parent, std::string_view title, std::string_view url);
    // Counts something the source holds that is no bookmark (a separator, say).
    void Skip() { ++skipped_; }
    // Counts bookmarks the source holds that were not even read, as they lie past the limit.
    void LeaveOut(std::size_t count) { leftOut_ += count; }

    const std::vector<Entry>& Entries() const { return entries_; }
    std::size_t BookmarkCount() const { return bookmarks_; }
    std::size_t SkippedCount() const { return skipped_; }
    std::size_t LeftOutCount() const { return leftOut_; }
    // Every bookmark the source holds: those kept and those left out.
    std::size_t SourceBookmarkCount() const { return bookmarks_ + leftOut_; }

  private:
    std::vector<Entry> entries_;
    std::size_t bookmarks_ = 0;
    std::size_t folders_ = 0;
    std::size_t skipped_ = 0;
    std::size_t leftOut_ = 0;
};

// What reading a source gave: its tree, or a message saying why it could not be read.
struct BookmarkReading {
    BookmarkTree tree;
    std::string error;  // empty when the source was read
};

// The text as valid UTF-8: every byte that starts no valid character becomes U+FFFD.
std::string ValidUtf8(std::string_view text);

// True for URLs that are no page to keep: scripts and the queries of a browser's smart folders.
bool IsSkippedBookmarkUrl(std::string_view url);

}  // namespace favorites
