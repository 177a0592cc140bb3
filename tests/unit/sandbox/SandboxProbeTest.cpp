#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "browser/SandboxProbe.h"
#include "favorites/TempFolder.h"

namespace {

using favorites::test::TempFolder;

// A stand-in program: a shell script with the given body, executable or not.
void WriteProgram(const std::string& path, const std::string& body, bool executable = true) {
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), executable ? 0755 : 0644);
}

struct Case {
    const char* name;
    const char* bwrap;  // the stand-in bwrap's body, or null for none
    bool bwrapExecutable;
    bool proxy;  // an xdg-dbus-proxy is there
    bool works;
};

class SandboxProbeTest : public testing::TestWithParam<Case> {};

TEST_P(SandboxProbeTest, AnswersWhatTheSandboxDid) {
    const Case& c = GetParam();
    TempFolder folder;
    if (c.bwrap != nullptr) {
        WriteProgram(folder / "bwrap", c.bwrap, c.bwrapExecutable);
    }
    if (c.proxy) {
        WriteProgram(folder / "xdg-dbus-proxy", "exit 0");
    }
    // An empty entry and a folder without the programs come first and are passed over.
    browser::SandboxProbe probe("::/nonexistent:" + folder.Path());
    EXPECT_EQ(probe.Works(), c.works);
    EXPECT_EQ(probe.Works(), c.works) << "a second question gets the same answer";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SandboxProbeTest,
    testing::Values(Case{"NoBwrap", nullptr, true, true, false},
                    Case{"NoProxy", "exit 0", true, false, false},
                    Case{"BwrapNotExecutable", "exit 0", false, true, false},
                    Case{"SandboxFails", "echo 'no namespaces' >&2; exit 1", true, true, false},
                    Case{"SandboxKilled", "kill -9 $$", true, true, false},
                    // Succeeds only when asked to make the namespaces around a program.
                    Case{"SandboxWorks",
                         "case \" $* \" in *' --unshare-pid '*' --unshare-net '*' true ') exit 0;; "
                         "esac; exit 1",
                         true, true, true}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(SandboxProbeRunTest, RunsAlongsideTheCaller) {
    TempFolder folder;
    // The stand-in waits for a file that only the caller makes after starting the probe: a
    // probe that ran to its end inside its constructor would never see it.
    const std::string go = folder / "go";
    WriteProgram(folder / "bwrap", "i=0; while [ ! -e '" + go +
                                       "' ] && [ $i -lt 500 ]; do sleep 0.01; i=$((i+1)); done; "
                                       "[ -e '" +
                                       go + "' ]");
    WriteProgram(folder / "xdg-dbus-proxy", "exit 0");
    browser::SandboxProbe probe(folder.Path());
    std::ofstream(go) << "go";
    EXPECT_TRUE(probe.Works());
}

}  // namespace
