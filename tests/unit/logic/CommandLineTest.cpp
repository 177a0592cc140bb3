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

}  // namespace
