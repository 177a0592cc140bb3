#include "platform/RendezvousStart.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/RendezvousDir.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kLongestPause = std::chrono::milliseconds(50);

bool IsOwnRegularFile(int fd) {
    struct stat info {};
    return fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == getuid();
}

bool TryLock(int fd, StartLock::Kind kind) {
    const int operation = kind == StartLock::Kind::Exclusive ? LOCK_EX : LOCK_SH;
    return flock(fd, operation | LOCK_NB) == 0;
}

}  // namespace

StartLock StartLock::Take(const std::string& windowClass, Kind kind, Clock::time_point deadline) {
    const auto directory = RendezvousDirectory();
    if (!directory || !rendezvous::IsValidClassName(windowClass)) {
        return {};
    }
    const std::string path = *directory + "/" + windowClass + ".lock";
    UniqueFd file(open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file || !IsOwnRegularFile(file.Get())) {
        return {};
    }
    // The holder is a browser on its way up, which lets go within seconds or ends.
    Clock::duration pause = std::chrono::milliseconds(2);
    for (;;) {
        if (TryLock(file.Get(), kind)) {
            return StartLock(std::move(file));
        }
        if ((errno != EWOULDBLOCK && errno != EINTR) || Clock::now() >= deadline) {
            return {};
        }
        std::this_thread::sleep_for(std::min(pause, deadline - Clock::now()));
        pause = std::min<Clock::duration>(pause * 2, kLongestPause);
    }
}

void StartLock::HandToBrowser() const {
    if (file_ && fcntl(file_.Get(), F_SETFD, 0) == 0) {
        setenv(launch::kStartLockVariable, std::to_string(file_.Get()).c_str(), 1);
    }
}

namespace launch {
namespace {

UniqueFd heldLock;
UniqueFd readySocket;

// The descriptor an environment variable names, when it is open and of the kind wanted; the
// variable goes either way. Anything else is not ours to close.
UniqueFd Adopt(const char* variable, mode_t kind) {
    const char* const value = std::getenv(variable);
    int fd = -1;
    const bool parsed = value != nullptr &&
                        std::from_chars(value, value + std::strlen(value), fd).ec == std::errc{};
    unsetenv(variable);
    struct stat info {};
    if (!parsed || fd <= STDERR_FILENO || fstat(fd, &info) != 0 ||
        (info.st_mode & S_IFMT) != kind || fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) {
        return {};
    }
    return UniqueFd(fd);
}

}  // namespace

void AdoptFromLauncher() {
    heldLock = Adopt(kStartLockVariable, S_IFREG);
    readySocket = Adopt(kReadyVariable, S_IFSOCK);
}

void ReleaseStartLock() {
    heldLock.Reset();
}

void ReportStarted() {
    if (readySocket) {
        // A launcher that is gone by now must not take the browser with it.
        const char started = 1;
        [[maybe_unused]] const auto told = send(readySocket.Get(), &started, 1, MSG_NOSIGNAL);
        readySocket.Reset();
    }
}

}  // namespace launch
}  // namespace platform
