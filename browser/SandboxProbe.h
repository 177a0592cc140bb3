#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace browser {

// Whether bubblewrap can make the namespaces of a web process sandbox here: one tiny sandbox
// run as a child process. The answer is taken when first asked for; started early, the probe
// runs while the rest of start-up does.
class SandboxProbe {
  public:
    // Looks for bwrap and xdg-dbus-proxy in the folders of search (a PATH text) and starts
    // the probe; without either program the answer is no, at once.
    explicit SandboxProbe(const std::string& search);
    ~SandboxProbe();
    SandboxProbe(const SandboxProbe&) = delete;
    SandboxProbe& operator=(const SandboxProbe&) = delete;

    // Waits for the probe the first time; the same answer after that.
    bool Works();

  private:
    std::string bwrap;
    pid_t child = -1;
    std::optional<bool> answer;
};

// The program's own probe, over $PATH: started by StartSandboxProbe as the process starts,
// collected by SandboxAnswer before the first web process.
void StartSandboxProbe();

struct SandboxDecision {
    bool works = false;
    // The probe had been started at start-up rather than when the answer was wanted.
    bool startedAhead = false;
};
SandboxDecision SandboxAnswer();

}  // namespace browser
