#pragma once

#include <chrono>
#include <string>

#include "platform/UniqueFd.h"

namespace platform {

// Held from the moment a start finds no window of the class until the browser it starts can
// be found, so that starts at the same moment end with one window: the others wait for the
// lock, then hand their URLs to that window. Starts without a URL, which always open a window
// of their own, share it, so that a URL given while such a window is on its way goes there.
class StartLock {
  public:
    enum class Kind { Exclusive, Shared };

    // Waits for the lock no later than the deadline. Not held when the rendezvous directory or
    // the lock file is unusable or the deadline passed: the start then goes on without it.
    static StartLock Take(const std::string& windowClass, Kind kind,
                          std::chrono::steady_clock::time_point deadline);

    StartLock() = default;

    bool Held() const { return static_cast<bool>(file_); }
    // Leaves the lock to the browser this process is about to start: the descriptor stays open
    // across exec and the environment tells the browser its number.
    void HandToBrowser() const;
    // This process lets go; a browser it was handed to keeps it until it can be found.
    void Release() { file_.Reset(); }

  private:
    explicit StartLock(UniqueFd file) : file_(std::move(file)) {}

    UniqueFd file_;
};

// What a launcher hands the browser it starts: its start lock, and one end of a socket pair on
// which the browser says that its window is up, for a launcher that waits for that.
namespace launch {

inline constexpr const char* kStartLockVariable = "TABRINO_START_LOCK_FD";
inline constexpr const char* kReadyVariable = "TABRINO_READY_FD";

// In the browser, before any child is started: takes what its launcher handed it out of the
// environment, so that no child inherits either.
void AdoptFromLauncher();
// The window can be found now: starts that wait for it go on.
void ReleaseStartLock();
// The window is up: a launcher that waits for it returns.
void ReportStarted();

}  // namespace launch

}  // namespace platform
