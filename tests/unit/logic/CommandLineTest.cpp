#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace {

struct Case {
    std::vector<std::string> arguments;
    std::string url;
};

class CommandLineTest : public testing::TestWithParam<Case> {};

TEST_P(CommandLineTest, TakesTheFirstPlainArgumentAsTheUrl) {
    EXPECT_EQ(ParseCommandLine(GetParam().arguments).url, GetParam().url);
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLineTest,
                         testing::Values(Case{{}, ""},
                                         Case{{"http://a.example/"}, "http://a.example/"},
                                         Case{{"--sync", "-x", "example.org"}, "example.org"},
                                         Case{{"example.org", "second.example"}, "example.org"},
                                         // A path is a URL argument on this system, never a flag.
                                         Case{{"/home/me/page.html"}, "/home/me/page.html"},
                                         Case{{"hello world"}, "hello world"}, Case{{"", "x"}, "x"},
                                         Case{{"-"}, ""}));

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
