// The file name "Save As" offers for a page.
#include <gtest/gtest.h>

#include "frame/SavePageDlg.h"

namespace {

struct NameCase {
    const char* title;
    const char* url;
    const char* name;
};

class SuggestedNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(SuggestedNameTest, ComesFromTheTitleElseTheAddress) {
    EXPECT_EQ(SuggestedPageFileName(GetParam().title, GetParam().url), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Cases, SuggestedNameTest,
                         testing::Values(NameCase{"新闻", "http://a.example/x.html", "新闻.html"},
                                         NameCase{"a/b:c*d?\"e<f>g|h\\i", "http://a.example/",
                                                  "a_b_c_d__e_f_g_h_i.html"},
                                         NameCase{"", "http://a.example/dir/report.php",
                                                  "report.html"},
                                         NameCase{"", "http://a.example/", "index.html"},
                                         NameCase{"", "", "index.html"}));

}  // namespace
