// Posting, sending and closing to a peer that is stopped, does not read its
// messages, or is dead; senders that die while they wait; a flood of posts.
#include "platform/user/peer_process.h"
#include "support/recorder.h"

#include <dirent.h>
#include <signal.h>

#include <atomic>
#include <future>
#include <memory>
#include <thread>

namespace user_test {
namespace {

// A bound on what must not wait, far above what it takes.
constexpr double kPrompt = 1.0;

std::size_t OpenDescriptors() {
    std::size_t count = 0;
    for (const auto& item : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)item;
        ++count;
    }
    return count;
}

// Waits (within a bound) until the condition holds.
template <class Condition>
bool Eventually(Condition condition) {
    auto start = std::chrono::steady_clock::now();
    while (!condition()) {
        if (SecondsSince(start) > 10) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TEST_F(Peer, StoppedBusyOrDeadPeers) {
    enum class State { Pumping, NotPumping, Stopped, Dead };
    struct Case {
        const char* name;
        State state;
        int resume; // the signal that lets a waiting send through; 0: none
    } cases[] = {
        {"pumping", State::Pumping, 0},
        {"not pumping", State::NotPumping, SIGUSR1},
        {"stopped", State::Stopped, SIGCONT},
        {"dead", State::Dead, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChildProcess peer;
        std::vector<std::string> options;
        if (c.state == State::NotPumping) options.push_back("--no-pump");
        HWND window = StartPeerIn(peer, u"Stuck", options);
        ASSERT_TRUE(window);
        if (c.state == State::Stopped) {
            peer.Kill(SIGSTOP);
            while (ProcessState(peer.Pid()) != 'T') std::this_thread::yield();
        }
        if (c.state == State::Dead) {
            peer.Kill(SIGKILL);
            peer.Reap();
        }
        bool alive = c.state != State::Dead;

        // A post never waits for the peer.
        auto start = std::chrono::steady_clock::now();
        SetLastError(0);
        EXPECT_EQ(PostMessageW(window, WM_COMMAND, 5, 0) != FALSE, alive);
        EXPECT_LT(SecondsSince(start), kPrompt);
        if (!alive) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
        }

        // A send waits for as long as the window's thread does not answer.
        auto answer = std::async(std::launch::async, [&] { return SendMessageW(window, PeerEcho, 20, 3); });
        if (c.resume) {
            EXPECT_EQ(answer.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
            peer.Kill(c.resume);
        }
        ASSERT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_EQ(answer.get(), alive ? 43 : 0);
        if (!alive) continue;

        // The post made while it was stopped or busy has arrived since.
        EXPECT_EQ(peer.ReadLine(), "command 5 posted");
        start = std::chrono::steady_clock::now();
        EXPECT_TRUE(PostMessageW(window, WM_CLOSE, 0, 0));
        EXPECT_LT(SecondsSince(start), kPrompt);
        EXPECT_EQ(peer.Reap(), 0);
    }
}

TEST_F(Peer, SendersKilledWhileTheyWaitLeaveNoDescriptor) {
    // A window whose thread does not read its messages until told.
    std::promise<HWND> made;
    std::promise<void> pump;
    std::thread owner([&] {
        HWND window = Recorder::Create(u"Busy receiver");
        made.set_value(window);
        pump.get_future().wait();
        Pump();
        DestroyWindow(window);
    });
    HWND window = made.get_future().get();
    std::size_t before = OpenDescriptors();
    char handle[16];
    std::snprintf(handle, sizeof handle, "%x", window.value);
    const int kSenders = 30;
    {
        std::vector<std::unique_ptr<ChildProcess>> senders;
        for (int i = 0; i < kSenders; ++i) {
            senders.push_back(std::make_unique<ChildProcess>());
            ASSERT_TRUE(senders.back()->Start(WINDOW_PEER, {"--send", handle}));
            EXPECT_EQ(senders.back()->ReadLine(), "sending");
        }
        // Each sender's pipe here, and its connection.
        EXPECT_TRUE(Eventually([&] { return OpenDescriptors() >= before + 2 * kSenders; }));
        for (auto& sender : senders) sender->Kill(SIGKILL);
    }
    // Gone while the window's thread still reads nothing.
    EXPECT_TRUE(Eventually([&] { return OpenDescriptors() == before; })) << OpenDescriptors() << " vs " << before;
    pump.set_value();
    owner.join();
    Recorder::Clear(window);
}

TEST_F(Peer, PostsPastAFullQueueAreRefused) {
    HWND window = StartPeer(u"Flooded", {"--no-pump"});
    ASSERT_TRUE(window);
    int accepted = 0;
    while (accepted < 20000 && PostMessageW(window, WM_NULL, 0, 0)) ++accepted;
    EXPECT_EQ(accepted, 10000);
    SetLastError(0);
    EXPECT_FALSE(PostMessageW(window, WM_COMMAND, 1, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_QUOTA));
    // Once the peer reads its queue, posts are taken again.
    peer_.Kill(SIGUSR1);
    EXPECT_TRUE(Eventually([&] { return PostMessageW(window, WM_COMMAND, 2, 0) != FALSE; }));
    EXPECT_EQ(peer_.ReadLine(), "command 2 posted");
}

} // namespace
} // namespace user_test
