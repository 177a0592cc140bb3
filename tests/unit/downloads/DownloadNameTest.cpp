/*
 * Checks how a name proposed for a download becomes a plain file name and how a number is worked
 * into one. SafeDownloadName has to neutralise path parts, hidden-file dots and broken bytes, then
 * cut by bytes without splitting a character. NumberedName is tested apart from it, on names that
 * are already plain. It is all string work and touches no files.
 */
#include <gtest/gtest.h>

#include <string>

#include "browser/DownloadName.h"
#include "platform/Utf8.h"

namespace {

using browser::kMaxDownloadNameBytes;
using browser::NumberedName;
using browser::SafeDownloadName;

// Separators and bytes that are not valid UTF-8 become one underscore apiece, while control
// characters vanish. Leading dots are dropped, so "../x" loses its dots and keeps the slash as an
// underscore, giving "_x". A name with nothing left gets a fixed fallback.
TEST(DownloadNameTest, MakesSuggestedNamesPlainFileNames) {
    const struct {
        std::string suggested;
        std::string safe;
    } cases[] = {
        {"report.pdf", "report.pdf"},
        {"报告 2024.xlsx", "报告 2024.xlsx"},
        {"../x", "_x"},
        {"../../etc/passwd", "_.._etc_passwd"},
        {"a\\b.txt", "a_b.txt"},
        {".bashrc", "bashrc"},
        {"...hidden.tar.gz", "hidden.tar.gz"},
        {"  spaced name.txt  ", "spaced name.txt"},
        {std::string("nul\0byte.bin", 12), "nulbyte.bin"},
        {"tab\there\r\n.txt", "tabhere.txt"},
        {"del\x7f.txt", "del.txt"},
        {"c1\xc2\x85.txt", "c1.txt"},
        {"bad\xff\xfe.txt", "bad__.txt"},
        {"overlong\xc0\xaf.txt", "overlong__.txt"},
        {"", "下载"},
        {".", "下载"},
        {"..", "下载"},
        {" . ", "下载"},
        {"\n", "下载"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SafeDownloadName(c.suggested), c.safe) << c.suggested;
    }
}

TEST(DownloadNameTest, BoundsLongNamesInBytesKeepingTheExtension) {
    const struct {
        std::string suggested;
        std::string extension;
    } cases[] = {
        {std::string(300, 'a') + ".zip", ".zip"},
        {std::string(300, 'b'), ""},
        // Three bytes a character: the cut must fall between characters.
        {[] {
             std::string name;
             for (int i = 0; i < 120; ++i) {
                 name += "文";
             }
             return name + ".txt";
         }(),
         ".txt"},
        {std::string(10000, 'c') + ".tar.gz", ".gz"},
    };
    for (const auto& c : cases) {
        const std::string safe = SafeDownloadName(c.suggested);
        EXPECT_LE(safe.size(), kMaxDownloadNameBytes) << c.suggested.size();
        // Stopping between three-byte characters can waste up to two bytes, so the result may end
        // two below the limit but no lower.
        EXPECT_GT(safe.size(), kMaxDownloadNameBytes - 3) << c.suggested.size();
        EXPECT_TRUE(safe.ends_with(c.extension)) << safe;
        EXPECT_TRUE(platform::IsValidUtf8(safe)) << safe;
        EXPECT_EQ(safe.find('/'), std::string::npos);
    }
    // A name that already fits is left whole.
    const std::string fits = std::string(kMaxDownloadNameBytes - 4, 'd') + ".bin";
    EXPECT_EQ(SafeDownloadName(fits), fits);
}

// Zero leaves the name alone. Otherwise the number goes before the last extension; a long tail
// after a dot counts as part of the name, so the number follows it.
TEST(DownloadNameTest, NumbersGoBeforeTheExtension) {
    const struct {
        std::string name;
        unsigned n;
        std::string numbered;
    } cases[] = {
        {"echo", 0, "echo"},
        {"echo", 1, "echo (1)"},
        {"report.pdf", 2, "report (2).pdf"},
        {"archive.tar.gz", 1, "archive.tar (1).gz"},
        {"下载", 12, "下载 (12)"},
        {"name.with-a-very-long-suffix", 1, "name.with-a-very-long-suffix (1)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumberedName(c.name, c.n), c.numbered);
    }
}

}  // namespace
