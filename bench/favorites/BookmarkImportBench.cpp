// Times importing a bookmarks file of 10,000 bookmarks in 500 folders into a favourites folder
// on the temporary directory's disk: reading the file, and writing the folders and shortcuts
// until they are on the disk. Prints the median of a few runs; judges nothing.

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "favorites/BookmarkHtml.h"
#include "favorites/BookmarkImport.h"

namespace {

using Clock = std::chrono::steady_clock;

// Must stay a multiple of 20: MakeFile writes kFolders / 20 top folders of 20 each, so 510 would
// still make 500 folders while the report printed 510.
constexpr int kFolders = 500;
constexpr int kBookmarksPerFolder = 20;
constexpr int kRuns = 3;

// 25 top folders of 20 sub-folders each, 20 bookmarks in every sub-folder.
std::string MakeFile() {
    std::string html = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n";
    for (int top = 0; top < kFolders / 20; ++top) {
        html += "<DT><H3>分类 " + std::to_string(top) + "</H3>\n<DL><p>\n";
        for (int sub = 0; sub < 20; ++sub) {
            // Numbers run on across the top folders, so each sub-folder gets its own name and
            // host: top 3, sub 7 is folder 67.
            const int folder = top * 20 + sub;
            html += "<DT><H3>文件夹 " + std::to_string(folder) + "</H3>\n<DL><p>\n";
            for (int item = 0; item < kBookmarksPerFolder; ++item) {
                // The address and the title both carry an escaped ampersand, so each bookmark has
                // entities in it.
                html += "<DT><A HREF=\"http://site" + std::to_string(folder) + ".test/" +
                        std::to_string(item) + "?a=1&amp;b=2\">网站 " + std::to_string(item) +
                        " &amp; 页</A>\n";
            }
            html += "</DL><p>\n";
        }
        html += "</DL><p>\n";
    }
    return html + "</DL><p>\n";
}

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Takes a copy, so sorting leaves the caller's run order alone. Needs at least one value; three
// runs give index 1, the middle one.
double Median(std::vector<double> values) {
    std::ranges::sort(values);
    return values[values.size() / 2];
}

}  // namespace

int main() {
    const std::string html = MakeFile();
    // mkdtemp writes the chosen name over the X's, so the string has to be writable and holds the
    // real path afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "importbench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string root = pattern;
    std::vector<double> read, written;
    std::size_t imported = 0;
    for (int run = 0; run < kRuns; ++run) {
        const Clock::time_point start = Clock::now();
        const favorites::BookmarkTree tree = favorites::ReadBookmarksHtml(html);
        const Clock::time_point parsed = Clock::now();
        // Each run writes below a path of its own, run0 to run2, so no run meets the folders an
        // earlier one left.
        const favorites::ImportResult result = favorites::ImportBookmarks(
            tree, root + "/run" + std::to_string(run), favorites::ImportFolderName("bench.html"));
        const Clock::time_point done = Clock::now();
        read.push_back(Milliseconds(parsed - start));
        written.push_back(Milliseconds(done - parsed));
        // Keeps the last run's count; a complete import gives 500 * 20 = 10000.
        imported = result.imported;
    }
    std::printf("bookmark import, %zu of %d bookmarks in %d folders, median of %d runs:\n",
                imported, kFolders * kBookmarksPerFolder, kFolders, kRuns);
    std::printf("  read the file           %8.1f ms\n", Median(read));
    std::printf("  write and sync          %8.1f ms\n", Median(written));
    // The sum of two medians, not the median of the runs' totals: reads of 1, 2, 9 and writes of
    // 9, 1, 2 give 4, though the totals are 10, 3 and 11.
    std::printf("  whole import            %8.1f ms   (target 2000 ms)\n",
                Median(read) + Median(written));
    std::error_code ignored;
    // With an error code the removal does not throw, so a failed clean-up leaves the printed
    // result and the exit code as they are.
    std::filesystem::remove_all(root, ignored);
    return 0;
}
