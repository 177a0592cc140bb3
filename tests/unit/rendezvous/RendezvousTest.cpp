/*
 * Plays the hand-over of a URL from a starting program to a window that already runs, over real
 * Unix-domain sockets in a private runtime directory. HandOverUrl is the starting side; the window
 * side is a listener, mostly driven by ServedListener's thread, or a bare socket that a test
 * leaves silent, answers or hangs up by hand. RecordingHandler keeps what reached the window, and
 * the tests compare that with the returned HandOff. Raw peers from ConnectedTo send what a proper
 * start would not. A handler has to outlive the thread that serves it, so it is declared before
 * its ServedListener.
 */
#include "platform/Rendezvous.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <thread>

#include "platform/RendezvousDir.h"
#include "platform/RendezvousWire.h"
#include "tests/unit/rendezvous/RendezvousTestSupport.h"

namespace platform {
namespace {

using namespace std::chrono_literals;
using rendezvous::MessageType;
using testing::RecordingHandler;
using testing::ServedListener;

// Used where an answer is expected, so it may be generous. Tests that expect NoAnswer have to sit
// out their whole patience and use the short value instead.
constexpr auto kPatient = 10s;
constexpr auto kImpatient = 200ms;
const std::string kClass = "RivudFrame";

std::unique_ptr<RendezvousListener> ListenFor(RendezvousHandler& handler,
                                              RendezvousLimits limits = {}) {
    return RendezvousListener::Listen(kClass, handler, limits);
}

// The zero timeout reports only what is queued already. The result means something only while
// nobody serves the listener, because serving would accept the connection and clear the sign.
bool HasPendingConnection(const RendezvousListener& listener) {
    pollfd entry{listener.Fd(), POLLIN, 0};
    return poll(&entry, 1, 0) > 0;
}

sockaddr_un AddressOf(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copies at most one byte less than the field holds, and the zeroed struct supplies the
    // terminator. A longer path would be cut, so callers pass paths that fit.
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    return address;
}

// Binding creates the socket file, but without listen() a connect to it is refused. The file also
// outlives the descriptor, so a test can drop the result and still have a stale socket. The result
// is empty if binding failed.
UniqueFd BoundSocket(const std::string& path) {
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_un address = AddressOf(path);
    if (bind(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        socket.Reset();
    }
    return socket;
}

// The connect succeeds as soon as the listener's queue has room, before anyone accepts, so a
// returned socket does not show that the window has noticed it. The result is empty on failure.
UniqueFd ConnectedTo(const std::string& path) {
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_un address = AddressOf(path);
    if (connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        socket.Reset();
    }
    return socket;
}

// True when the other end closes the connection within a few seconds.
bool ClosedByPeer(int fd) {
    char sink[256];
    // Replies still in the stream are read and thrown away until the end shows. The five seconds
    // start again with each chunk, so they bound a silence and not the whole wait.
    for (;;) {
        pollfd entry{fd, POLLIN, 0};
        if (poll(&entry, 1, 5000) <= 0) {
            return false;
        }
        const ssize_t got = recv(fd, sink, sizeof sink, 0);
        // A peer that closes with our bytes unread resets the connection instead.
        if (got <= 0) {
            return got == 0 || errno == ECONNRESET;
        }
    }
}

class HandOverUrlTest : public testing::RuntimeDirTest {
  protected:
    // Gives an empty string unless exactly one socket of the class exists, so a test that gets a
    // path also knows that no other window could be chosen.
    std::string OnlySocketPath() const {
        const auto entries = rendezvous::ListSockets(SocketDir(), kClass);
        return entries.size() == 1 ? SocketDir() + "/" + entries[0].name : std::string();
    }
};

TEST_F(HandOverUrlTest, WithoutARunningWindowNothingIsHandedOver) {
    EXPECT_EQ(HandOverUrl(kClass, "http://a/", "", kPatient), HandOff::NoWindow);
}

TEST_F(HandOverUrlTest, UrlsArriveWholeInRecordsOfWholeKilobytes) {
    struct Case {
        std::size_t urlBytes;
        std::size_t cbData;
    };
    // The record needs at least one byte more than the URL and is rounded up to whole kilobytes:
    // 1023 bytes still fit in 1024, 1024 bytes already take 2048, and 5000 take 5120. The shortest
    // case is 9 because urlOf subtracts the 9 bytes of its prefix, which would wrap around for
    // less.
    const Case cases[] = {{9, 1024}, {1023, 1024}, {1024, 2048}, {5000, 5120}};
    const auto urlOf = [](std::size_t bytes) { return "http://h/" + std::string(bytes - 9, 'p'); };
    RecordingHandler handler;
    {
        auto listener = ListenFor(handler);
        ASSERT_NE(listener, nullptr);
        const ServedListener served(std::move(listener));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.urlBytes);
            EXPECT_EQ(HandOverUrl(kClass, urlOf(c.urlBytes), "", kPatient), HandOff::HandedOver);
        }
    }
    const auto records = handler.Records();
    ASSERT_EQ(records.size(), std::size(cases));
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(cases[i].urlBytes);
        EXPECT_EQ(records[i].dwData, 0u);
        EXPECT_EQ(records[i].data.size(), cases[i].cbData);
        EXPECT_EQ(UrlFromRecord(records[i]), urlOf(cases[i].urlBytes));
    }
}

TEST_F(HandOverUrlTest, ADeepRuntimeDirectoryStillWorks) {
    // Longer than a Unix-domain address can hold.
    const std::string deep = runtimeDir_ + "/" + std::string(60, 'd') + "/" + std::string(60, 'e');
    // The temporary directory's 27 bytes and two components of 61 with their slashes make 149,
    // before the socket's own directory and name are added. On Linux sun_path holds 108.
    std::filesystem::create_directories(deep);
    // create_directories leaves the mode to the umask, so both new levels are narrowed to the
    // owner, as mkdtemp does for the directory above them.
    std::filesystem::permissions(runtimeDir_ + "/" + std::string(60, 'd'),
                                 std::filesystem::perms::owner_all);
    std::filesystem::permissions(deep, std::filesystem::perms::owner_all);
    // The fixture needs no extra cleanup for this: TearDown puts the variable back and removes
    // runtimeDir_ with everything below it.
    setenv("XDG_RUNTIME_DIR", deep.c_str(), 1);
    RecordingHandler handler;
    {
        auto listener = ListenFor(handler);
        ASSERT_NE(listener, nullptr);
        const ServedListener served(std::move(listener));
        EXPECT_EQ(HandOverUrl(kClass, "http://deep/", "", kPatient), HandOff::HandedOver);
    }
    ASSERT_EQ(handler.Records().size(), 1u);
    EXPECT_EQ(UrlFromRecord(handler.Records()[0]), "http://deep/");
}

TEST_F(HandOverUrlTest, AUrlThatMakesNoRecordIsRefusedWithoutConnecting) {
    RecordingHandler handler;
    const auto listener = ListenFor(handler);
    ASSERT_NE(listener, nullptr);
    // The first URL fills the largest record by itself and leaves no room for the extra byte. The
    // second needs its explicit length of 3, or the string would end at the embedded NUL and
    // become a plain "a".
    const std::string cases[] = {std::string(kMaxRecordBytes, 'u'), std::string("a\0b", 3)};
    for (const std::string& url : cases) {
        SCOPED_TRACE(url.size());
        EXPECT_EQ(HandOverUrl(kClass, url, "", kPatient), HandOff::Refused);
        // The listener is deliberately not served here, so a connection made by the start would
        // still sit in the queue, even if the start had closed it again.
        EXPECT_FALSE(HasPendingConnection(*listener));
    }
}

TEST_F(HandOverUrlTest, TheWindowIsAskedInTheOrderOfAHandOver) {
    struct Case {
        const char* what;
        bool iconic;
        bool accept;
        std::vector<std::string> calls;
        HandOff result;
    };
    const Case cases[] = {
        {"minimised",
         true,
         true,
         {"IsIconic", "ShowWindow", "SetForeground id-7", "OnCopyData"},
         HandOff::HandedOver},
        {"shown",
         false,
         true,
         {"IsIconic", "SetForeground id-7", "OnCopyData"},
         HandOff::HandedOver},
        {"refusing the record",
         false,
         false,
         {"IsIconic", "SetForeground id-7", "OnCopyData"},
         HandOff::Refused},
    };
    // Each round ends by destroying the ServedListener first and the handler after it, so the
    // thread is joined before its handler goes, and the next round finds only its own window.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingHandler handler(c.iconic, c.accept);
        auto listener = ListenFor(handler);
        ASSERT_NE(listener, nullptr);
        const ServedListener served(std::move(listener));
        EXPECT_EQ(HandOverUrl(kClass, "http://a/", "id-7", kPatient), c.result);
        // No waiting is needed before this look: the result of OnCopyData decides the answer, so
        // the call has been noted by the time HandOverUrl returns.
        EXPECT_EQ(handler.Calls(), c.calls);
    }
}

TEST_F(HandOverUrlTest, TheSameOfSeveralWindowsIsChosenEveryTime) {
    RecordingHandler handlers[2];
    std::unique_ptr<ServedListener> served[2];
    for (int i = 0; i < 2; ++i) {
        auto listener = ListenFor(handlers[i]);
        ASSERT_NE(listener, nullptr);
        served[i] = std::make_unique<ServedListener>(std::move(listener));
    }
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(HandOverUrl(kClass, "http://a/", "", kPatient), HandOff::HandedOver);
    }
    // Which window wins is left open, and only its staying the same is checked: all five records
    // have to be with one handler and none with the other.
    const int chosen = handlers[0].Records().empty() ? 1 : 0;
    const int other = 1 - chosen;
    EXPECT_EQ(handlers[chosen].Records().size(), 5u);
    EXPECT_TRUE(handlers[other].Records().empty());

    // Once the chosen window is gone, the other one is found.
    served[chosen].reset();
    EXPECT_EQ(HandOverUrl(kClass, "http://b/", "", kPatient), HandOff::HandedOver);
    EXPECT_EQ(handlers[other].Records().size(), 1u);
}

TEST_F(HandOverUrlTest, SocketsOfDeadWindowsAreRemovedAndSkipped) {
    // SetUp makes only the runtime directory. This call provides the socket directory inside it,
    // without which BoundSocket could not bind.
    ASSERT_TRUE(RendezvousDirectory().has_value());
    struct Case {
        const char* what;
        std::function<void()> leaveStaleSocket;
    };
    const Case cases[] = {
        {"its process was killed",
         [] {
             // The child reports through the pipe once it has tried to listen, and the parent's
             // read blocks until then. Killing it earlier could leave no socket behind to test
             // with.
             int ready[2];
             ASSERT_EQ(pipe(ready), 0);
             const pid_t child = fork();
             ASSERT_GE(child, 0);
             if (child == 0) {
                 RecordingHandler handler;
                 const auto listener = ListenFor(handler);
                 (void)!write(ready[1], listener ? "y" : "n", 1);
                 // Keeps the listener open until SIGKILL, which runs no destructors, so the socket
                 // file stays. The _exit keeps the child from ever returning into the test runner.
                 pause();
                 _exit(0);
             }
             char answer = 0;
             ASSERT_EQ(read(ready[0], &answer, 1), 1);
             close(ready[0]);
             close(ready[1]);
             kill(child, SIGKILL);
             // Once the child is reaped its descriptors are closed and its pid is gone, so the
             // start cannot meet a process that is still dying.
             waitpid(child, nullptr, 0);
             ASSERT_EQ(answer, 'y');
         }},
        {"its process lives but no longer listens",
         [this] {
             ASSERT_TRUE(
                 BoundSocket(SocketDir() + "/" + rendezvous::SocketName(kClass, getpid(), 999)));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.leaveStaleSocket();
        // A failed assertion inside the lambda only leaves the lambda. This check stops the test
        // if no stale socket was made, as NoWindow would then prove nothing.
        ASSERT_FALSE(OnlySocketPath().empty());
        EXPECT_EQ(HandOverUrl(kClass, "http://a/", "", kPatient), HandOff::NoWindow);
        EXPECT_TRUE(SocketDirEntries().empty());
    }

    // A dead window listed ahead of a live one does not keep the URL from it: pid 1 lives, and
    // its name sorts first.
    ASSERT_TRUE(BoundSocket(SocketDir() + "/" + rendezvous::SocketName(kClass, 1, 0)));
    RecordingHandler handler;
    auto listener = ListenFor(handler);
    ASSERT_NE(listener, nullptr);
    const ServedListener served(std::move(listener));
    EXPECT_EQ(HandOverUrl(kClass, "http://a/", "", kPatient), HandOff::HandedOver);
    EXPECT_EQ(handler.Records().size(), 1u);
    // The entry left is the live window's: the stale one was removed on the way to it.
    EXPECT_EQ(SocketDirEntries().size(), 1u);
}

TEST_F(HandOverUrlTest, AWindowThatDoesNotAnswerMakesTheStartGiveUp) {
    // Its main loop never comes round to the socket.
    RecordingHandler handler;
    const auto listener = ListenFor(handler);
    ASSERT_NE(listener, nullptr);
    // The kernel completes the connect through the listen queue, so the start gets as far as
    // asking and then runs out of its 200 ms. That is NoAnswer, not NoWindow.
    EXPECT_EQ(HandOverUrl(kClass, "http://a/", "", kImpatient), HandOff::NoAnswer);
    EXPECT_TRUE(handler.Calls().empty());
}

TEST_F(HandOverUrlTest, AWindowThatAcceptsButNeverAnswersMakesTheStartGiveUp) {
    ASSERT_TRUE(RendezvousDirectory().has_value());
    const UniqueFd server =
        BoundSocket(SocketDir() + "/" + rendezvous::SocketName(kClass, getpid(), 1));
    ASSERT_TRUE(server);
    ASSERT_EQ(listen(server.Get(), 4), 0);
    // ClosedByPeer swallows the questions and returns when the start hangs up, which holds the
    // connection open for the start's whole patience. The limit on poll lets the thread end, and
    // the join return, even if nobody connects.
    std::thread silent([&server] {
        pollfd entry{server.Get(), POLLIN, 0};
        if (poll(&entry, 1, 5000) > 0) {
            const UniqueFd connection(accept(server.Get(), nullptr, nullptr));
            ClosedByPeer(connection.Get());
        }
    });
    EXPECT_EQ(HandOverUrl(kClass, "http://a/", "", kImpatient), HandOff::NoAnswer);
    silent.join();
}

// A window that hangs up on its first starts once they have asked their first question, as
// one making room in a flood does, and answers the next one by hand.
TEST_F(HandOverUrlTest, AStartDroppedBeforeItsUrlWentAsksAgain) {
    ASSERT_TRUE(RendezvousDirectory().has_value());
    const UniqueFd server =
        BoundSocket(SocketDir() + "/" + rendezvous::SocketName(kClass, getpid(), 1));
    ASSERT_TRUE(server);
    ASSERT_EQ(listen(server.Get(), 4), 0);
    constexpr int kDropped = 2;
    std::vector<std::string> urls;
    std::thread window([&server, &urls] {
        // Runs for three connections: 0 and 1 are dropped and 2 is answered. If the start gives up
        // sooner, poll times out and the join below still returns.
        for (int served = 0; served <= kDropped; ++served) {
            pollfd entry{server.Get(), POLLIN, 0};
            if (poll(&entry, 1, 5000) <= 0) {
                return;
            }
            const UniqueFd connection(accept4(server.Get(), nullptr, nullptr, SOCK_NONBLOCK));
            while (const auto request = rendezvous::ReceiveMessage(connection.Get(),
                                                                   rendezvous::Clock::now() + 5s)) {
                // Leaving the loop destroys the connection, which closes it after the first
                // question and before the URL was sent. Asking again is harmless at that point,
                // since no record can arrive twice.
                if (served < kDropped) {
                    break;
                }
                const bool copyData = request->type == MessageType::CopyData;
                if (copyData) {
                    urls.push_back(UrlFromRecord(*DecodeRecord(request->body)));
                }
                // Not minimised; everything else agreed to.
                const char result = request->type == MessageType::IsIconic ? '\0' : '\1';
                const std::vector<char> reply =
                    rendezvous::EncodeMessage(request->type, true, std::vector<char>{result});
                rendezvous::SendAll(connection.Get(), reply, rendezvous::Clock::now() + 5s);
                // The record is the last request of a hand-over, so the connection can be closed
                // once its answer is out.
                if (copyData) {
                    break;
                }
            }
        }
    });
    EXPECT_EQ(HandOverUrl(kClass, "http://again/", "", kPatient), HandOff::HandedOver);
    window.join();
    // The join makes urls readable here without a lock. Comparing the whole list also catches a
    // URL that was delivered twice.
    EXPECT_EQ(urls, std::vector<std::string>{"http://again/"});
}

TEST_F(HandOverUrlTest, AStartupTokenTooLongToSendIsLeftOut) {
    RecordingHandler handler;
    auto listener = ListenFor(handler);
    ASSERT_NE(listener, nullptr);
    const ServedListener served(std::move(listener));
    // One byte past the bound. The window is still asked to come forward, but with an empty token,
    // hence the trailing space in the expected call; the URL itself is not held back.
    const std::string token(rendezvous::kMaxTokenBytes + 1, 't');
    EXPECT_EQ(HandOverUrl(kClass, "http://a/", token, kPatient), HandOff::HandedOver);
    EXPECT_EQ(handler.Calls(),
              (std::vector<std::string>{"IsIconic", "SetForeground ", "OnCopyData"}));
}

// Connections made without waiting until the window's queue takes no more; they stay in it.
std::vector<UniqueFd> FillQueue(const std::string& path) {
    std::vector<UniqueFd> queued;
    for (;;) {
        // Nonblocking, so that a connect to a full queue fails at once. A blocking one would wait
        // for an accept that never comes while the listener is not served.
        UniqueFd peer(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        const sockaddr_un address = AddressOf(path);
        // Any failure ends the filling, a wrong path included, so callers check that at least one
        // peer was queued.
        if (connect(peer.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            return queued;
        }
        queued.push_back(std::move(peer));
    }
}

TEST_F(HandOverUrlTest, AWindowRunsWhileItsProcessListensBusyOrNot) {
    EXPECT_FALSE(WindowRunning(kClass));
    ASSERT_TRUE(RendezvousDirectory().has_value());
    // Bound by a live process that does not listen: stale, and removed.
    ASSERT_TRUE(BoundSocket(SocketDir() + "/" + rendezvous::SocketName(kClass, getpid(), 999)));
    EXPECT_FALSE(WindowRunning(kClass));
    EXPECT_TRUE(SocketDirEntries().empty());

    RecordingHandler handler;
    auto listener = ListenFor(handler);
    ASSERT_NE(listener, nullptr);
    // Its main loop is elsewhere, and then its queue is full: running all the same.
    EXPECT_TRUE(WindowRunning(kClass));
    const std::vector<UniqueFd> queued = FillQueue(OnlySocketPath());
    EXPECT_FALSE(queued.empty());
    // A connect that does not wait fails now, just as it would for a dead window. The kinds of
    // failure have to be told apart: a full queue means that somebody still listens.
    EXPECT_TRUE(WindowRunning(kClass));
    listener.reset();
    EXPECT_FALSE(WindowRunning(kClass));
    EXPECT_TRUE(handler.Calls().empty());
}

TEST_F(HandOverUrlTest, AWindowWithAFullQueueGetsTheUrlOnceItServesAgain) {
    RecordingHandler handler;
    auto listener = ListenFor(handler);
    ASSERT_NE(listener, nullptr);
    const std::vector<UniqueFd> queued = FillQueue(OnlySocketPath());
    ASSERT_FALSE(queued.empty());
    std::optional<HandOff> result;
    // The thread writes result and the test reads it only after the join. The listener has to be
    // served until then, or the start would wait in vain, which is why the join stands inside the
    // block.
    std::thread start([&result] { result = HandOverUrl(kClass, "http://later/", "", kPatient); });
    // The start waits in the queue; once the window serves, it takes idle peers in around it.
    {
        const ServedListener served(std::move(listener));
        start.join();
    }
    EXPECT_EQ(result, HandOff::HandedOver);
    ASSERT_EQ(handler.Records().size(), 1u);
    EXPECT_EQ(UrlFromRecord(handler.Records()[0]), "http://later/");
}

std::vector<char> Request(MessageType type, std::vector<char> body = {}) {
    return rendezvous::EncodeMessage(type, false, body);
}

std::vector<char> Concat(std::initializer_list<std::vector<char>> parts) {
    std::vector<char> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Takes its bytes by value, so one valid message can be spoiled in many ways without changing the
// original. The position has to lie inside the message.
std::vector<char> WithByte(std::vector<char> bytes, std::size_t at, char value) {
    bytes[at] = value;
    return bytes;
}

std::vector<char> CutTo(std::vector<char> bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

TEST_F(HandOverUrlTest, MalformedRequestsAreDroppedAndTheWindowServesOn) {
    const std::vector<char> record = EncodeRecord(*MakeUrlRecord("http://a/"));
    const std::vector<char> copyData = Request(MessageType::CopyData, record);
    struct Case {
        const char* what;
        std::vector<char> bytes;
    };
    // Apart from the noise and the empty case, these are built from well-formed requests with one
    // thing wrong, so that a drop points to one check. For the length near 4 GiB, bytes 10 and 11
    // become 0xFF, which makes it at least 0xFFFF0000, and only 12 bytes are sent: the window has
    // to reject the number itself instead of reserving or awaiting such a body.
    const Case cases[] = {
        {"noise", {'G', 'E', 'T', ' ', '/', ' ', 'H', 'T', 'T', 'P', '/', '1', '.', '1', '\n'}},
        {"a foreign magic", WithByte(copyData, 0, 'X')},
        {"another version", WithByte(copyData, 4, 2)},
        {"an unknown request", WithByte(copyData, 6, 9)},
        {"a reply instead of a request",
         rendezvous::EncodeMessage(MessageType::CopyData, true, record)},
        {"a startup token past its bound",
         Request(MessageType::SetForeground,
                 std::vector<char>(rendezvous::kMaxTokenBytes + 1, 't'))},
        {"a body length near 4 GiB",
         WithByte(WithByte(CutTo(copyData, 12), 11, '\xFF'), 10, '\xFF')},
        {"a record whose size disagrees with its body",
         Request(MessageType::CopyData, WithByte(record, 5, 8))},
        {"a record past the bound",
         Request(MessageType::CopyData,
                 Concat({{0, 0, 0, 0, 1, 0, 1, 0}, std::vector<char>(kMaxRecordBytes + 1, 'r')}))},
        {"a cut header", CutTo(copyData, 7)},
        {"a cut body", CutTo(copyData, copyData.size() - 1)},
        {"requests out of order",
         Concat({Request(MessageType::SetForeground), Request(MessageType::IsIconic), copyData})},
        {"a request twice",
         Concat({Request(MessageType::IsIconic), Request(MessageType::IsIconic), copyData})},
        {"nothing", {}},
    };
    RecordingHandler handler;
    auto listener = ListenFor(handler);
    ASSERT_NE(listener, nullptr);
    const std::string path = OnlySocketPath();
    const ServedListener served(std::move(listener));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const UniqueFd raw = ConnectedTo(path);
        ASSERT_TRUE(raw);
        // The window may hang up before the rest of a bad request is sent.
        send(raw.Get(), c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL);
        // Ends the input, so the cut messages and the empty one meet an end of stream rather than
        // having to wait for the request deadline.
        shutdown(raw.Get(), SHUT_WR);
        EXPECT_TRUE(ClosedByPeer(raw.Get()));
    }
    // Only records are checked, not calls: in the last cases a valid question may be answered
    // before the wrong one arrives, but the record behind it must not get through.
    EXPECT_TRUE(handler.Records().empty());
    EXPECT_EQ(HandOverUrl(kClass, "http://after/", "", kPatient), HandOff::HandedOver);
    ASSERT_EQ(handler.Records().size(), 1u);
    EXPECT_EQ(UrlFromRecord(handler.Records()[0]), "http://after/");
}

TEST_F(HandOverUrlTest, AStartThatSaysNothingIsDroppedAndTheWindowServesOn) {
    RecordingHandler handler;
    auto listener = ListenFor(handler);
    ASSERT_NE(listener, nullptr);
    const UniqueFd idle = ConnectedTo(OnlySocketPath());
    ASSERT_TRUE(idle);
    const ServedListener served(std::move(listener));
    // Nothing was sent and the sending side stays open, so only the window's own deadline can end
    // this. The default deadline has to be shorter than the five seconds ClosedByPeer waits.
    EXPECT_TRUE(ClosedByPeer(idle.Get()));
    EXPECT_EQ(HandOverUrl(kClass, "http://a/", "", kPatient), HandOff::HandedOver);
}

TEST_F(HandOverUrlTest, AnotherUsersStartIsRefused) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can connect as another user";
    }
    RecordingHandler handler;
    auto listener = ListenFor(handler);
    ASSERT_NE(listener, nullptr);
    const std::string path = OnlySocketPath();
    // Let the other user reach the socket, so only the peer check stands in the way.
    ASSERT_EQ(chmod(runtimeDir_.c_str(), 0711), 0);
    ASSERT_EQ(chmod(SocketDir().c_str(), 0711), 0);
    // Connecting takes write permission on the socket file and search permission on the
    // directories above it, hence 0777 here and 0711 there.
    ASSERT_EQ(chmod(path.c_str(), 0777), 0);
    const auto request = Request(MessageType::IsIconic);
    const ServedListener served(std::move(listener));
    // Only the forking thread exists in the child, so the parent alone serves the window. The
    // child has to leave through _exit: running the destructors would join a thread it does not
    // have.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first, because after setuid the process has no right to change it any
        // more. Exit status 2 means the switch failed, 3 that no connection was made, 1 that the
        // window did not hang up, and 0 that it refused.
        if (setgid(4242) != 0 || setuid(4242) != 0) {
            _exit(2);
        }
        const UniqueFd connection = ConnectedTo(path);
        if (!connection) {
            _exit(3);
        }
        // The window may already have hung up, so only its hanging up counts.
        send(connection.Get(), request.data(), request.size(), MSG_NOSIGNAL);
        const bool refused = ClosedByPeer(connection.Get());
        _exit(refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Not even the harmless IsIconic may reach the handler, so the refusal has to come before the
    // request is acted on.
    EXPECT_TRUE(handler.Calls().empty());
}

TEST_F(HandOverUrlTest, AClosedWindowTakesItsSocketAlong) {
    RecordingHandler handler;
    auto listener = ListenFor(handler);
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(SocketDirEntries().size(), 1u);
    listener.reset();
    EXPECT_TRUE(SocketDirEntries().empty());
}

// Whether the other end has already hung up, without waiting for it.
bool HungUp(int fd) {
    pollfd entry{fd, POLLIN, 0};
    char byte = 0;
    // An unread byte makes the peer count as still connected, and this call consumes it, so
    // replies have to be read in full beforehand, as Answered does.
    return poll(&entry, 1, 0) == 1 && recv(fd, &byte, 1, MSG_DONTWAIT) <= 0;
}

// Connects one after the other, so the peers enter the queue in index order. A failed connect
// leaves an empty entry for the caller to notice.
std::vector<UniqueFd> IdlePeers(const std::string& path, int count) {
    std::vector<UniqueFd> peers;
    for (int i = 0; i < count; ++i) {
        peers.push_back(ConnectedTo(path));
    }
    return peers;
}

TEST_F(HandOverUrlTest, IdlePeersDoNotHoldUpARealStart) {
    // Deadlines far beyond the start's patience: only serving around the idle peers helps.
    RecordingHandler handler;
    auto listener = ListenFor(handler, {.maxConnections = 32, .requestDeadline = 60s});
    ASSERT_NE(listener, nullptr);
    const std::string path = OnlySocketPath();
    const ServedListener served(std::move(listener));
    // The window has to be served already: these connects block when the queue is full, and with
    // 500 of them and nobody accepting the test could hang.
    const std::vector<UniqueFd> idle = IdlePeers(path, 500);
    ASSERT_TRUE(std::all_of(idle.begin(), idle.end(), [](const UniqueFd& fd) { return bool(fd); }));
    // One more that stalls inside its first request.
    const UniqueFd halfway = ConnectedTo(path);
    const std::vector<char> request = Request(MessageType::IsIconic);
    ASSERT_EQ(send(halfway.Get(), request.data(), 5, MSG_NOSIGNAL), 5);

    EXPECT_EQ(HandOverUrl(kClass, "http://through/", "", kPatient), HandOff::HandedOver);
    ASSERT_EQ(handler.Records().size(), 1u);
    EXPECT_EQ(UrlFromRecord(handler.Records()[0]), "http://through/");
    // IsIconic, SetForeground and OnCopyData from the real start. A fourth call would mean that
    // the five bytes of the stalled request had been taken for a whole one.
    EXPECT_EQ(handler.Calls().size(), 3u);
}

// Asks one question and waits for its answer, so the window has certainly heard the peer.
bool Answered(int fd) {
    const std::vector<char> request = Request(MessageType::IsIconic);
    pollfd entry{fd, POLLIN, 0};
    // The poll bounds the wait for the first byte of the answer, as the socket itself is blocking.
    // Reading the whole reply leaves nothing behind that would mislead HungUp.
    return send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(request.size()) &&
           poll(&entry, 1, 5000) == 1 &&
           rendezvous::ReceiveMessage(fd, rendezvous::Clock::now() + 5s).has_value();
}

TEST_F(HandOverUrlTest, PastTheBoundThePeerHeardFromLongestAgoIsClosed) {
    RecordingHandler handler;
    auto listener = ListenFor(handler, {.maxConnections = 4, .requestDeadline = 60s});
    ASSERT_NE(listener, nullptr);
    const std::string path = OnlySocketPath();
    const ServedListener served(std::move(listener));
    std::vector<UniqueFd> peers = IdlePeers(path, 4);
    // The last one's answer shows all four were taken in; then the first speaks up, so the
    // second is the one silent longest.
    ASSERT_TRUE(Answered(peers[3].Get()));
    ASSERT_TRUE(Answered(peers[0].Get()));
    for (UniqueFd& peer : IdlePeers(path, 2)) {
        peers.push_back(std::move(peer));
    }

    // Taken in after all of them, and answered whole.
    EXPECT_EQ(HandOverUrl(kClass, "http://a/", "", kPatient), HandOff::HandedOver);
    std::vector<bool> closed;
    for (const UniqueFd& peer : peers) {
        closed.push_back(HungUp(peer.Get()));
    }
    // After the two answers the order from longest silent is 1, 2, 3, 0. With four places, the two
    // new peers push out 1 and 2, and the start pushes out 3. Peer 0 stays because it spoke last.
    EXPECT_EQ(closed, (std::vector<bool>{false, true, true, true, false, false}));
}

TEST_F(HandOverUrlTest, APeerThatDoesNotFinishItsRequestInTimeIsClosed) {
    RecordingHandler handler;
    auto listener = ListenFor(handler, {.maxConnections = 32, .requestDeadline = 100ms});
    ASSERT_NE(listener, nullptr);
    const std::string path = OnlySocketPath();
    const ServedListener served(std::move(listener));
    const std::vector<char> iconic = Request(MessageType::IsIconic);
    const std::vector<char> copyData =
        Request(MessageType::CopyData, EncodeRecord(*MakeUrlRecord("http://late/")));
    struct Case {
        const char* what;
        std::vector<char> sent;
    };
    // The sending side is never shut down here, so the 100 ms deadline alone can close these
    // peers. The last case shows that an answered request does not free a peer from the deadline
    // for its next one.
    const Case cases[] = {
        {"nothing", {}},
        {"part of a header", CutTo(iconic, 5)},
        {"a header without its body", CutTo(copyData, rendezvous::kMessageHeaderBytes)},
        {"one answered request, then part of the next", Concat({iconic, CutTo(copyData, 20)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const UniqueFd peer = ConnectedTo(path);
        ASSERT_TRUE(peer);
        ASSERT_EQ(send(peer.Get(), c.sent.data(), c.sent.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(c.sent.size()));
        EXPECT_TRUE(ClosedByPeer(peer.Get()));
    }
    EXPECT_TRUE(handler.Records().empty());
    EXPECT_EQ(HandOverUrl(kClass, "http://a/", "", kPatient), HandOff::HandedOver);
}

}  // namespace
}  // namespace platform
