// Many senders that each send once and end, to one idle window of another
// process: every send is answered, though each sender's connection is made
// and dropped in turn (a later one may get an earlier one's descriptor and
// memory in the receiving process).
#include "platform/user/peer_process.h"

#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

namespace user_test {
namespace {

// Runs the work on a thread of its own; a run that does not end within the
// bound is a hang (a bound, not a measurement), reported before the process
// ends, as the hung senders cannot be stopped.
template <class Work>
void WithoutHanging(const char* what, Work work) {
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    std::thread([&work, &done] {
        work();
        done.set_value();
    }).detach();
    if (finished.wait_for(std::chrono::minutes(3)) == std::future_status::ready) return;
    std::fprintf(stderr, "%s: hung\n", what);
    std::_Exit(1);
}

TEST_F(Peer, ShortLivedSenderThreadsAreAllAnswered) {
    HWND window = StartPeer(u"Idle receiver");
    ASSERT_TRUE(window);
    constexpr int kThreads = 3000, kAtOnce = 16;
    std::atomic<int> wrong{0};
    WithoutHanging("sender threads", [&] {
        for (int first = 0; first < kThreads; first += kAtOnce) {
            std::vector<std::thread> senders;
            for (int i = first; i < first + kAtOnce; ++i)
                senders.emplace_back([&, i] {
                    if (SendMessageW(window, PeerEcho, static_cast<WPARAM>(i), 1) != 2 * i + 1) ++wrong;
                });
            for (std::thread& sender : senders) sender.join();
        }
    });
    EXPECT_EQ(wrong.load(), 0);
    // The receiver still answers, posts included.
    EXPECT_EQ(SendMessageW(window, PeerEcho, 5, 0), 10);
    EXPECT_TRUE(PostMessageW(window, WM_COMMAND, 9, 0));
    EXPECT_EQ(peer_.ReadLine(), "command 9 posted");
}

TEST_F(Peer, ShortLivedSenderProcessesAreAllAnswered) {
    HWND window = StartPeer(u"Idle receiver");
    ASSERT_TRUE(window);
    char handle[16];
    std::snprintf(handle, sizeof handle, "%x", window.value);
    constexpr int kProcesses = 1000, kAtOnce = 8;
    std::atomic<int> wrong{0};
    WithoutHanging("sender processes", [&] {
        for (int first = 0; first < kProcesses; first += kAtOnce) {
            ChildProcess senders[kAtOnce];
            for (ChildProcess& sender : senders) sender.Start(WINDOW_PEER, {"--send", handle});
            for (ChildProcess& sender : senders) {
                if (sender.ReadLine() != "sending" || sender.ReadLine(std::chrono::minutes(3)) != "answer 4") ++wrong;
                sender.Reap();
            }
        }
    });
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(SendMessageW(window, PeerEcho, 5, 0), 10);
}

} // namespace
} // namespace user_test
