/*
 * Checks the way from the program's raw arguments to the address it opens. ArgumentsAfterName
 * drops the program's name, ParseCommandLine finds the argument that is the address, and
 * FileUrlForArgument turns an argument that names an existing file into a file URL. WithFileUrl
 * joins the last two steps on a whole argument list. Existence is asked through a function in the
 * rules, here a lookup in a fixed set, so the results do not depend on the machine's disk.
 */
#include <gtest/gtest.h>

#include <set>

#include "app/CommandLine.h"

namespace {

// An empty url means that the arguments hold no address.
struct Case {
    std::vector<std::string> arguments;
    std::string url;
};

class CommandLineTest : public testing::TestWithParam<Case> {};

TEST_P(CommandLineTest, TakesTheFirstPlainArgumentAsTheUrl) {
    EXPECT_EQ(ParseCommandLine(GetParam().arguments).url, GetParam().url);
}

// Empty arguments and those starting with a dash are skipped, a lone "-" included. Only the first
// "--" ends the flags: in {"--", "--"} the second one is the address. Once an address is found,
// later arguments change nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    testing::Values(Case{{}, ""}, Case{{"http://a.example/"}, "http://a.example/"},
                    Case{{"--sync", "-x", "example.org"}, "example.org"},
                    Case{{"example.org", "second.example"}, "example.org"},
                    // A path is a URL argument on this system, never a flag.
                    Case{{"/home/me/page.html"}, "/home/me/page.html"},
                    Case{{"hello world"}, "hello world"}, Case{{"", "x"}, "x"}, Case{{"-"}, ""},
                    // "--" ends the flags: what follows is the address.
                    Case{{"-x", "--", "-page.html"}, "-page.html"}, Case{{"--", "--"}, "--"},
                    Case{{"--", "", "a"}, "a"}, Case{{"a", "--", "b"}, "a"}));

// The position counts from 0 in the list as given, flags and "--" included: "-y" is at 2. It is
// empty when nothing follows the flags.
TEST(CommandLineTest, SaysWhereTheUrlStands) {
    EXPECT_FALSE(ParseCommandLine({"-x", "--"}).urlArgument);
    EXPECT_EQ(ParseCommandLine({"-x", "--", "-y", "z"}).urlArgument, 2u);
}

// A url of nullopt means that the argument names no existing file.
struct FileCase {
    const char* argument;
    std::optional<std::string> url;
};

class FileUrlForArgumentTest : public testing::TestWithParam<FileCase> {};

// Only these exist; the rest of the file system is empty.
const std::set<std::string> kExisting = {"/",
                                         "/work",
                                         "/work/a.html",
                                         "/work/docs",
                                         "/work/docs/a.html",
                                         "/home/me",
                                         "/home/me/a.html",
                                         "/work/本地页面.html",
                                         "/work/-dash.html",
                                         "/work/a b#?.html",
                                         "/work/http:/example.org",
                                         "/top.html"};

// The current folder, the home folder and the existence check, in that order.
const FileArgumentRules kRules = {"/work", "/home/me",
                                  [](const std::string& path) { return kExisting.contains(path); }};

TEST_P(FileUrlForArgumentTest, NamesTheFileTheArgumentNames) {
    EXPECT_EQ(FileUrlForArgument(GetParam().argument, kRules), GetParam().url);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileUrlForArgumentTest,
    testing::Values(
        FileCase{"a.html", "file:///work/a.html"}, FileCase{"./a.html", "file:///work/a.html"},
        FileCase{"docs/a.html", "file:///work/docs/a.html"},
        FileCase{"docs//./a.html", "file:///work/docs/a.html"},
        FileCase{"docs/../a.html", "file:///work/a.html"},
        FileCase{"../../../top.html", "file:///top.html"}, FileCase{"docs/", "file:///work/docs"},
        FileCase{".", "file:///work"}, FileCase{"~/a.html", "file:///home/me/a.html"},
        FileCase{"~", "file:///home/me"}, FileCase{"/work/a.html", "file:///work/a.html"},
        FileCase{"/work/./docs/../a.html", "file:///work/a.html"},
        FileCase{"本地页面.html", "file:///work/%E6%9C%AC%E5%9C%B0%E9%A1%B5%E9%9D%A2.html"},
        FileCase{"-dash.html", "file:///work/-dash.html"},
        FileCase{"a b#?.html", "file:///work/a%20b%23%3F.html"},
        // A URL is a URL unless a file of that very name is there.
        FileCase{"http://example.org", "file:///work/http%3A/example.org"},
        FileCase{"https://example.org", std::nullopt}, FileCase{"missing.html", std::nullopt},
        FileCase{"~me/a.html", std::nullopt}, FileCase{"example.org", std::nullopt},
        FileCase{"", std::nullopt}));

// An empty folder or home means unknown. Names that need it give nothing, while absolute paths
// still work.
TEST(FileUrlForArgumentTest, WithoutAFolderOrHomeRelativeNamesStayAsTheyAre) {
    const FileArgumentRules unknown = {"", "", kRules.exists};
    EXPECT_EQ(FileUrlForArgument("a.html", unknown), std::nullopt);
    EXPECT_EQ(FileUrlForArgument("~/a.html", unknown), std::nullopt);
    EXPECT_EQ(FileUrlForArgument("/work/a.html", unknown), "file:///work/a.html");
}

// Only the argument at the address's position changes: the second "a.html" stays, although the
// file exists. A dash name is a flag before "--" and a file after it.
TEST(WithFileUrlTest, ReplacesOnlyTheUrlArgument) {
    using Arguments = std::vector<std::string>;
    EXPECT_EQ(WithFileUrl({"--sync", "a.html", "a.html"}, kRules),
              (Arguments{"--sync", "file:///work/a.html", "a.html"}));
    EXPECT_EQ(WithFileUrl({"-a.html", "--", "-dash.html"}, kRules),
              (Arguments{"-a.html", "--", "file:///work/-dash.html"}));
    EXPECT_EQ(WithFileUrl({"missing.html"}, kRules), (Arguments{"missing.html"}));
    EXPECT_EQ(WithFileUrl({"--sync"}, kRules), (Arguments{"--sync"}));
}

// A count of 0 has not even a name to skip, so starting at index 1 without a check would read
// beyond the terminating null.
TEST(ArgumentsAfterNameTest, NeverReadsPastWhatWasGiven) {
    char name[] = "tabrino";
    char url[] = "http://a/";
    char flag[] = "--sync";
    char* const none[] = {nullptr};
    char* const nameOnly[] = {name, nullptr};
    char* const full[] = {name, flag, url, nullptr};
    EXPECT_TRUE(ArgumentsAfterName(0, none).empty());
    EXPECT_TRUE(ArgumentsAfterName(1, nameOnly).empty());
    const auto arguments = ArgumentsAfterName(3, full);
    ASSERT_EQ(arguments.size(), 2u);
    EXPECT_EQ(arguments[0], flag);
    EXPECT_EQ(arguments[1], url);
}

}  // namespace
