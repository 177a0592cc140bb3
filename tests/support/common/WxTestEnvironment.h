#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

class wxFrame;

namespace testsupport {

// The wx GUI app that GUI tests run in, on the X display named by DISPLAY: a private
// temporary home for the XDG directories, GDK on X11, one shown frame to parent windows to.
// A wx assertion fails the running test.
class WxTestEnvironment : public ::testing::Environment {
  public:
    WxTestEnvironment(int& argc, char** argv);
    void SetUp() override;
    void TearDown() override;

    static wxFrame* Frame();
    // The temporary directory that holds this run's XDG directories.
    static const std::string& HomeDir();

  private:
    int& argc;
    char** argv;
};

// Runs the event loop until done() holds or the limit passes; says whether done() holds.
bool PumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(15));

}  // namespace testsupport
