// The file name "Save As" offers for a page.
#include <gtest/gtest.h>

#include "frame/SavePageDlg.h"

namespace {

// Two table-driven checks of how a saved page gets its file name. SuggestedPageFileName makes a
// name from the title, or from the last part of the address when the title is empty, and
// PathForSaveFormat then fits the extension of a chosen path to the save format. Neither check
// needs a window.
struct NameCase {
    const char* title;
    const char* url;
    const char* name;
};

class SuggestedNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(SuggestedNameTest, ComesFromTheTitleElseTheAddress) {
    EXPECT_EQ(SuggestedPageFileName(GetParam().title, GetParam().url), GetParam().name);
}

// Each character unfit for a file name becomes one underscore, so the pair ?" gives two. A name
// taken from the address loses its own extension: report.php gives report.html. An address with no
// file part, or none at all, gives index.html.
INSTANTIATE_TEST_SUITE_P(Cases, SuggestedNameTest,
                         testing::Values(NameCase{"新闻", "http://a.example/x.html", "新闻.html"},
                                         NameCase{"a/b:c*d?\"e<f>g|h\\i", "http://a.example/",
                                                  "a_b_c_d__e_f_g_h_i.html"},
                                         NameCase{"", "http://a.example/dir/report.php",
                                                  "report.html"},
                                         NameCase{"", "http://a.example/", "index.html"},
                                         NameCase{"", "", "index.html"}));

// A path as the user left it, the format picked with it, and the path to write.
struct PathCase {
    const char* path;
    browser::SaveFormat format;
    const char* saved;
};

class PathForFormatTest : public testing::TestWithParam<PathCase> {};

TEST_P(PathForFormatTest, TakesTheExtensionOfTheChosenForm) {
    EXPECT_EQ(PathForSaveFormat(GetParam().path, GetParam().format), GetParam().saved);
}

constexpr auto kSingle = browser::SaveFormat::SingleFile;
constexpr auto kHtml = browser::SaveFormat::Html;

INSTANTIATE_TEST_SUITE_P(Cases, PathForFormatTest,
                         testing::Values(PathCase{"/d/新闻.html", kSingle, "/d/新闻.mhtml"},
                                         PathCase{"/d/a.HTM", kSingle, "/d/a.mhtml"},
                                         PathCase{"/d/a.mhtml", kSingle, "/d/a.mhtml"},
                                         PathCase{"/d/a", kSingle, "/d/a.mhtml"},
                                         PathCase{"/d/a.mhtml", kHtml, "/d/a.html"},
                                         PathCase{"/d/a.mht", kHtml, "/d/a.html"},
                                         PathCase{"/d/a.htm", kHtml, "/d/a.htm"},
                                         PathCase{"/d/a", kHtml, "/d/a.html"},
                                         // Another extension is the user's choice.
                                         PathCase{"/d/a.txt", kSingle, "/d/a.txt"},
                                         PathCase{"/d/v1.2.html", kSingle, "/d/v1.2.mhtml"}));

}  // namespace
