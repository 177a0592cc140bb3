/*
 * Checks two ways of getting the URL out of a shortcut's bytes. The keyed way honours sections,
 * keys, quotes and a length cut, and answers with an empty string when it finds nothing; the text
 * search takes what follows the first "URL=" up to "Modified" and can report that there was no
 * mark. Both give UTF-8. The tests feed them literal bytes first and then real paths, where only a
 * bounded prefix is read and a folder or a FIFO gives no URL.
 */
#include "favorites/ShortcutFile.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace favorites {
namespace {

using test::TempFolder;

// The URL is a plain string here because this reading does not tell an absent key from an empty
// value: both give "".
struct KeyedCase {
    const char* name;
    std::string bytes;
    std::string url;
};

// Only the first matching section is searched: in "first section wins" it holds just IconIndex, so
// the URL in the second section of the same name is not found and the result is empty. Quotes go
// only as a matching pair; a lone one stays part of the value.
TEST(ShortcutFileTest, KeyedReadingFollowsTheProfileReaderRules) {
    const KeyedCase cases[] = {
        {"plain CRLF", "[InternetShortcut]\r\nURL=http://a.example/\r\n", "http://a.example/"},
        {"LF only", "[InternetShortcut]\nURL=http://a.example/\n", "http://a.example/"},
        {"CR only", "[InternetShortcut]\rURL=http://a.example/\rIconIndex=0", "http://a.example/"},
        {"no final line break", "[InternetShortcut]\r\nURL=http://a.example/", "http://a.example/"},
        {"blanks around", "  [ InternetShortcut ]  \r\n  URL  =  http://a.example/ \t\r\n",
         "http://a.example/"},
        {"names ignore case", "[internetshortcut]\r\nurl=http://a.example/\r\n",
         "http://a.example/"},
        {"double quotes dropped", "[InternetShortcut]\r\nURL=\"http://a.example/\"\r\n",
         "http://a.example/"},
        {"single quotes dropped", "[InternetShortcut]\r\nURL='http://a.example/'\r\n",
         "http://a.example/"},
        {"unmatched quote kept", "[InternetShortcut]\r\nURL=\"http://a.example/\r\n",
         "\"http://a.example/"},
        {"UTF-8 BOM skipped", "\xEF\xBB\xBF[InternetShortcut]\r\nURL=http://a.example/\r\n",
         "http://a.example/"},
        {"first key wins", "[InternetShortcut]\r\nURL=http://first/\r\nURL=http://second/\r\n",
         "http://first/"},
        {"first section wins",
         "[InternetShortcut]\r\nIconIndex=1\r\n[InternetShortcut]\r\nURL=http://second/\r\n", ""},
        {"other sections ignored",
         "[DEFAULT]\r\nBASEURL=http://base/\r\n[InternetShortcut]\r\nURL=http://a.example/\r\n"
         "[Other]\r\nURL=http://other/\r\n",
         "http://a.example/"},
        {"URL outside the section", "URL=http://loose/\r\n[InternetShortcut]\r\nIconIndex=0\r\n",
         ""},
        {"longer key does not match", "[InternetShortcut]\r\nBASEURL=http://b/\r\n", ""},
        {"empty value", "[InternetShortcut]\r\nURL=\r\n", ""},
        {"no section", "URL=http://a.example/\r\n", ""},
        {"empty file", "", ""},
        {"equals in the value", "[InternetShortcut]\r\nURL=http://a/?q=1&r=2\r\n",
         "http://a/?q=1&r=2"},
        {"GBK value", "[InternetShortcut]\r\nURL=http://a/\xB0\xD9\xB6\xC8\r\n", "http://a/百度"},
        {"UTF-8 value", "[InternetShortcut]\r\nURL=http://a/百度\r\n", "http://a/百度"},
    };
    for (const KeyedCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseShortcutKeyed(c.bytes), c.url);
    }
}

TEST(ShortcutFileTest, KeyedReadingCutsTheValueBetweenCharactersAt2047Bytes) {
    // 2046 bytes, so that the next character straddles the cut or ends right at it.
    const std::string start = "http://a/?q=" + std::string(2034, 'x');
    // Each character takes two bytes here. After the 2046 bytes of start, D6 would be byte 2047
    // and D0 byte 2048, so the character is dropped whole. start.substr(1) has 2045 bytes, so the
    // first character ends exactly at 2047 and only the second is lost. That result is 2048 bytes
    // long in UTF-8, which shows that the limit counts the bytes of the file and not those of the
    // decoded text.
    const std::string gbkZhongWen = "\xD6\xD0\xCE\xC4";  // 中文
    const struct {
        const char* name;
        std::string value;
        std::string url;
    } cases[] = {
        {"ASCII", start + "yz", start + "y"},
        {"UTF-8 character across the cut", start + "中文", start},
        {"GBK character across the cut", start + gbkZhongWen, start},
        {"GBK character ending at the cut", start.substr(1) + gbkZhongWen, start.substr(1) + "中"},
        {"UTF-8 text shorter than the cut", "http://a/?q=中文", "http://a/?q=中文"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseShortcutKeyed("[InternetShortcut]\r\nURL=" + c.value + "\r\n"), c.url);
    }
}

// Unlike the keyed reading, this one separates a file without a mark, std::nullopt, from a mark
// with nothing after it, an empty string.
struct TextCase {
    const char* name;
    std::string bytes;
    std::optional<std::string> url;
};

// The search knows neither lines nor sections: the "URL=" inside BASEURL= is already a hit, and
// line breaks and later sections after it belong to the result. A caller that wants a bare address
// has to deal with the trailing CR LF itself.
TEST(ShortcutFileTest, TextSearchReadingTakesTheFirstUrlMarkAnywhere) {
    const TextCase cases[] = {
        {"line break stays", "[InternetShortcut]\r\nURL=http://a/\r\n", "http://a/\r\n"},
        {"up to Modified", "[InternetShortcut]\r\nURL=http://a/\r\nModified=1234\r\n",
         "http://a/\r\n"},
        {"outside any section", "URL=http://loose/", "http://loose/"},
        {"inside a longer key",
         "[DEFAULT]\r\nBASEURL=http://base/\r\n[InternetShortcut]\r\n"
         "URL=http://a/\r\n",
         "http://base/\r\n[InternetShortcut]\r\nURL=http://a/\r\n"},
        {"case matters", "url=http://a/\r\n", std::nullopt},
        {"no mark", "[InternetShortcut]\r\n", std::nullopt},
        {"empty after mark", "URL=", ""},
        {"GBK", "URL=http://a/\xD0\xC2\xC0\xCB", "http://a/新浪"},
        {"invalid GBK byte", "URL=http://a/\xFF", "http://a/\xEF\xBF\xBD"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseShortcutText(c.bytes), c.url);
    }
}

TEST(ShortcutFileTest, DecodesValidUtf8AsItIsAndAnythingElseAsGbk) {
    EXPECT_EQ(DecodeShortcutBytes("http://a/"), "http://a/");
    EXPECT_EQ(DecodeShortcutBytes("新浪"), "新浪");
    // In UTF-8 the lead byte D0 needs a following byte from 80 to BF, and C2 is not one, so the
    // text is invalid there and is decoded as GBK.
    EXPECT_EQ(DecodeShortcutBytes("\xD0\xC2\xC0\xCB"), "新浪");
    // A trailing lead byte without its second byte is not lost silently.
    EXPECT_EQ(DecodeShortcutBytes("\xD0\xC2\xC0"), "新\xEF\xBF\xBD");
}

TEST(ShortcutFileTest, ReadsFilesAndTellsAMissingOneApart) {
    TempFolder folder;
    const std::string good = folder.Write("a.url", "[InternetShortcut]\r\nURL=http://a/\r\n");
    const std::string empty = folder.Write("b.url", "[InternetShortcut]\r\n");
    EXPECT_EQ(ReadShortcutKeyed(good), "http://a/");
    EXPECT_EQ(ReadShortcutKeyed(folder / "missing.url"), "");
    EXPECT_EQ(ReadShortcutKeyed(folder.Path()), "");  // a folder is no shortcut

    // The keyed reader folds every failure into an empty string; the status here tells a readable
    // file without a mark from one that cannot be read.
    const TextReading ok = ReadShortcutText(good);
    EXPECT_EQ(ok.status, ReadStatus::Ok);
    EXPECT_EQ(ok.url, "http://a/\r\n");
    EXPECT_EQ(ReadShortcutText(empty).status, ReadStatus::NoUrl);
    EXPECT_EQ(ReadShortcutText(folder / "missing.url").status, ReadStatus::Unreadable);
}

TEST(ShortcutFileTest, ReadsOnlyABoundedPrefixOfAHugeFile) {
    TempFolder folder;
    const std::string head = "[InternetShortcut]\r\nURL=http://a/\r\n";
    // The file is more than four times the limit, so a reader that took it whole would return too
    // long a prefix. The URL line stands at the front and must still be found.
    const std::string path =
        folder.Write("huge.url", head + std::string(kShortcutReadLimit * 4, 'x') + "URL=late");
    const std::optional<std::string> prefix = ReadShortcutPrefix(path);
    ASSERT_TRUE(prefix);
    EXPECT_EQ(prefix->size(), kShortcutReadLimit);
    EXPECT_EQ(ReadShortcutKeyed(path), "http://a/");
    // Beyond the prefix nothing is seen: the second mark past the limit is not found.
    const std::string far = folder.Write("far.url", std::string(kShortcutReadLimit, ' ') + "URL=x");
    // With kShortcutReadLimit blanks in front, the U of the mark is the first byte outside the
    // prefix, so the file counts as readable but without a URL.
    EXPECT_EQ(ReadShortcutText(far).status, ReadStatus::NoUrl);
}

// Opening a FIFO for reading normally waits until a writer opens it too. None does here, so a
// reader that simply opened the path would hang the test run instead of failing it.
TEST(ShortcutFileTest, AFifoNamedLikeAShortcutDoesNotBlock) {
    TempFolder folder;
    const std::string path = folder / "pipe.url";
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    EXPECT_EQ(ReadShortcutText(path).status, ReadStatus::Unreadable);
    EXPECT_EQ(ReadShortcutKeyed(path), "");
}

}  // namespace
}  // namespace favorites
