/*
 * Checks the lock that keeps browser starts apart and the handover from a launching process to the
 * browser it starts. The lock tests play holds of both kinds against each other, with short
 * deadlines where a refusal is expected. The handover tests pass descriptors by number in
 * environment variables, which launch::AdoptFromLauncher reads and removes; after that the lock is
 * released or the start is reported. One test forks a child to play the browser, the others adopt
 * inside the test process, so each variable must be set before the adopting call.
 */
#include "platform/RendezvousStart.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <thread>

#include "tests/unit/rendezvous/RendezvousTestSupport.h"

namespace platform {
namespace {

using namespace std::chrono_literals;
using Kind = StartLock::Kind;
using Clock = std::chrono::steady_clock;

const std::string kClass = "RivudFrame";

// The lock wants an absolute deadline, so the patience is counted from the moment of each call.
StartLock Take(Kind kind, Clock::duration patience) {
    return StartLock::Take(kClass, kind, Clock::now() + patience);
}

class StartLockTest : public testing::RuntimeDirTest {};

TEST_F(StartLockTest, OneStartAtATimeWhileStartsWithoutAUrlGoTogether) {
    struct Case {
        Kind held;
        Kind wanted;
        bool together;
    };
    const Case cases[] = {{Kind::Exclusive, Kind::Exclusive, false},
                          {Kind::Exclusive, Kind::Shared, false},
                          {Kind::Shared, Kind::Exclusive, false},
                          {Kind::Shared, Kind::Shared, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << static_cast<int>(c.held) << static_cast<int>(c.wanted));
        StartLock first = Take(c.held, 1s);
        ASSERT_TRUE(first.Held());
        // The temporary lock dies with this statement, so a shared hold gained here is gone before
        // the next take.
        EXPECT_EQ(Take(c.wanted, 100ms).Held(), c.together);
        first.Release();
        // The same kind is granted once the first hold is gone, so the refusal above came from
        // that hold. This temporary must let go as well, or the next case could not take its own
        // first lock.
        EXPECT_TRUE(Take(c.wanted, 1s).Held());
    }
}

TEST_F(StartLockTest, AWaitingStartTakesTheLockOnceItIsLetGo) {
    StartLock holder = Take(Kind::Exclusive, 1s);
    ASSERT_TRUE(holder.Held());
    bool taken = false;
    // The release may come before or after the thread begins to wait, and the ten seconds cover
    // both orders. The plain bool needs no atomic because it is read only after the join.
    std::thread waiter([&taken] { taken = Take(Kind::Exclusive, 10s).Held(); });
    holder.Release();
    waiter.join();
    EXPECT_TRUE(taken);
}

// One byte each way on a pipe, so parent and child take their turns.
void Tell(int fd) {
    // A failed assertion returns from Tell alone; the calling test goes on.
    ASSERT_EQ(write(fd, "x", 1), 1);
}

// False at end of file and on an error too, where read gives 0 or -1.
bool Heard(int fd) {
    char byte = 0;
    return read(fd, &byte, 1) == 1;
}

TEST_F(StartLockTest, TheBrowserHoldsTheLockItWasHandedUntilItCanBeFound) {
    StartLock lock = Take(Kind::Exclusive, 1s);
    ASSERT_TRUE(lock.Held());
    lock.HandToBrowser();
    // The descriptor travels as decimal text. Flags of 0 in the check below mean that
    // close-on-exec is off.
    const char* const number = std::getenv(launch::kStartLockVariable);
    ASSERT_NE(number, nullptr);
    // Open across exec.
    EXPECT_EQ(fcntl(std::atoi(number), F_GETFD), 0);

    int toChild[2];
    int toParent[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(toParent), 0);
    // After the fork both processes have the handed descriptor, so the parent's release must not
    // free the lock while the child keeps its copy.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child answers through the pipe instead of asserting, since a failure recorded in its
    // copy of the test state would never reach the parent. It leaves with _exit so that the
    // parent's cleanup does not run twice.
    if (child == 0) {
        launch::AdoptFromLauncher();
        // Adoption has to remove the variable and turn close-on-exec back on, so programs the
        // browser starts do not inherit the lock.
        const bool adopted = std::getenv(launch::kStartLockVariable) == nullptr &&
                             fcntl(std::atoi(number), F_GETFD) == FD_CLOEXEC;
        (void)!write(toParent[1], adopted ? "y" : "n", 1);
        char byte = 0;
        (void)!read(toChild[0], &byte, 1);
        launch::ReleaseStartLock();
        (void)!write(toParent[1], "x", 1);
        _exit(0);
    }
    unsetenv(launch::kStartLockVariable);
    lock.Release();
    char adopted = 0;
    ASSERT_EQ(read(toParent[0], &adopted, 1), 1);
    EXPECT_EQ(adopted, 'y');
    // The child is still blocked in its read here, so it alone holds the lock. It releases before
    // it writes the x, so once that byte is heard the next take must succeed.
    EXPECT_FALSE(Take(Kind::Exclusive, 100ms).Held());
    Tell(toChild[1]);
    EXPECT_TRUE(Heard(toParent[0]));
    EXPECT_TRUE(Take(Kind::Exclusive, 1s).Held());
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    for (const int fd : {toChild[0], toChild[1], toParent[0], toParent[1]}) {
        close(fd);
    }
}

TEST_F(StartLockTest, TheBrowserSaysOnceThatItsWindowIsUpEvenToALauncherThatIsGone) {
    for (const bool launcherWaits : {true, false}) {
        SCOPED_TRACE(launcherWaits);
        int pair[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        // Only the launcher's end is owned here. The other end is passed by number, and the
        // adopting code has to close it.
        UniqueFd launcher(pair[0]);
        setenv(launch::kReadyVariable, std::to_string(pair[1]).c_str(), 1);
        launch::AdoptFromLauncher();
        EXPECT_EQ(std::getenv(launch::kReadyVariable), nullptr);
        if (!launcherWaits) {
            launcher.Reset();
        }
        // Without a reader, the write must not end this process.
        launch::ReportStarted();
        launch::ReportStarted();
        if (launcherWaits) {
            // Two bytes are asked for with MSG_WAITALL, so recv returns 1 only if the stream ends
            // after one byte. That shows both that the second report sent nothing and that the
            // browser's end was closed.
            char got[2] = {};
            EXPECT_EQ(recv(launcher.Get(), got, sizeof got, MSG_WAITALL), 1);
        }
        EXPECT_EQ(fcntl(pair[1], F_GETFD), -1);
    }
}

TEST_F(StartLockTest, WhatTheEnvironmentNamesIsTakenOnlyWhenItIsOfTheRightKind) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    const UniqueFd socketEnds[] = {UniqueFd(pair[0]), UniqueFd(pair[1])};
    const std::string socketFd = std::to_string(pair[0]);
    struct Case {
        const char* variable;
        std::string value;
    };
    // As a lock, 1 is standard output, x3 is no number, 99999 is expected not to be open and the
    // last is a socket. Standard error is offered as the ready channel.
    const Case cases[] = {
        {launch::kStartLockVariable, "1"},     {launch::kStartLockVariable, "x3"},
        {launch::kStartLockVariable, "99999"}, {launch::kStartLockVariable, socketFd},
        {launch::kReadyVariable, "2"},         {launch::kReadyVariable, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
        setenv(c.variable, c.value.c_str(), 1);
        launch::AdoptFromLauncher();
        launch::ReleaseStartLock();
        EXPECT_EQ(std::getenv(c.variable), nullptr);
        // The release above would close a descriptor adopted by mistake, so finding these still
        // open shows that they were refused.
        for (const int fd : {1, 2, pair[0]}) {
            EXPECT_NE(fcntl(fd, F_GETFD), -1) << fd;
        }
    }
}

}  // namespace
}  // namespace platform
