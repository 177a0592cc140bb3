/*
 * Gives the rendezvous tests a private runtime directory, a window that notes what it is asked,
 * and a thread that serves a listener. The handler is called on the serving thread while the test
 * reads from its own, so its lists are guarded by a mutex and handed out as copies. A
 * ServedListener owns its listener from construction until it has joined the thread.
 */
#pragma once

#include <poll.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/Rendezvous.h"

namespace platform::testing {

// Points XDG_RUNTIME_DIR at a fresh private directory for the test's lifetime.
class RuntimeDirTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) {
            oldRuntimeDir_ = old;
        }
        // An array and not a literal, because mkdtemp writes the chosen name over the X's. The
        // directory it makes is open to its owner only.
        char pattern[] = "/tmp/rendezvous-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        runtimeDir_ = pattern;
        setenv("XDG_RUNTIME_DIR", pattern, 1);
    }

    void TearDown() override {
        if (oldRuntimeDir_) {
            setenv("XDG_RUNTIME_DIR", oldRuntimeDir_->c_str(), 1);
        } else {
            unsetenv("XDG_RUNTIME_DIR");
        }
        std::error_code ignored;
        std::filesystem::remove_all(runtimeDir_, ignored);
    }

    // Built from runtimeDir_, so it does not follow a test that points XDG_RUNTIME_DIR elsewhere.
    std::string SocketDir() const { return runtimeDir_ + "/tabrino"; }

    // Entries of the socket directory, hidden ones included.
    std::vector<std::string> SocketDirEntries() const {
        std::vector<std::string> names;
        std::error_code error;
        // With the error code, a missing directory yields no entries instead of throwing, so an
        // empty list can also mean that the directory does not exist.
        for (const auto& entry : std::filesystem::directory_iterator(SocketDir(), error)) {
            names.push_back(entry.path().filename());
        }
        return names;
    }

    std::string runtimeDir_;

  private:
    std::optional<std::string> oldRuntimeDir_;
};

// Writes down every call it gets, in order, from whichever thread serves it.
class RecordingHandler : public RendezvousHandler {
  public:
    explicit RecordingHandler(bool iconic = false, bool accept = true)
        : iconic_(iconic), accept_(accept) {}

    bool IsIconic() override {
        Note("IsIconic");
        return iconic_;
    }
    void ShowWindow() override { Note("ShowWindow"); }
    void SetForeground(const std::string& startupToken) override {
        Note("SetForeground " + startupToken);
    }
    bool OnCopyData(const CopyDataRecord& record) override {
        // Locks here instead of calling Note, which takes the same non-recursive mutex; one lock
        // also keeps both lists in step.
        const std::lock_guard lock(mutex_);
        calls_.push_back("OnCopyData");
        records_.push_back(record);
        return accept_;
    }

    std::vector<std::string> Calls() const {
        const std::lock_guard lock(mutex_);
        return calls_;
    }
    std::vector<CopyDataRecord> Records() const {
        const std::lock_guard lock(mutex_);
        return records_;
    }

  private:
    void Note(const std::string& call) {
        const std::lock_guard lock(mutex_);
        calls_.push_back(call);
    }

    const bool iconic_;
    const bool accept_;
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
    std::vector<CopyDataRecord> records_;
};

// Runs a listener's share of a main loop on a thread of its own.
class ServedListener {
  public:
    explicit ServedListener(std::unique_ptr<RendezvousListener> listener)
        : listener_(std::move(listener)), thread_([this] { Loop(); }) {}
    ~ServedListener() {
        stop_ = true;
        thread_.join();
    }

  private:
    void Loop() {
        while (!stop_) {
            pollfd entry{listener_->Fd(), POLLIN, 0};
            // The 20 ms limit is how long a stop can go unnoticed when no peer arrives.
            if (poll(&entry, 1, 20) > 0) {
                listener_->OnReadable();
            }
        }
    }

    std::unique_ptr<RendezvousListener> listener_;
    std::atomic<bool> stop_{false};
    // Declared last so that it starts after listener_ and stop_ are ready, since Loop uses both at
    // once.
    std::thread thread_;
};

}  // namespace platform::testing
