// Emulated time: it stands still while a thread runs (inside the platform or
// not) or a message is on its way, jumps to the next deadline when every
// thread waits, wakes waiters of one deadline one at a time, and is shared
// with a program that the shell starts. No assertion reads real time.
#include <windows.h>

#include <ceplatform/clock.h>
#include <shellapi.h>

#include "support/private_desktop.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

const auto* const desktop = ::testing::AddGlobalTestEnvironment(new user_test::PrivateDesktop);

class EmulatedTime : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CeStartEmulatedTime()) << GetLastError();
        start = GetTickCount();
    }
    void TearDown() override { CeStopEmulatedTime(); }

    DWORD Elapsed() const { return GetTickCount() - start; }

    DWORD start = 0;
};

HANDLE Start(LPTHREAD_START_ROUTINE routine, void* parameter) {
    HANDLE thread = CreateThread(nullptr, 0, routine, parameter, 0, nullptr);
    EXPECT_TRUE(thread);
    return thread;
}

void Join(HANDLE thread) {
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    CloseHandle(thread);
}

// A window of a class of its own on the calling thread.
HWND MakeWindow(const char16_t* className, WNDPROC procedure) {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = procedure;
    windowClass.lpszClassName = className;
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, className, className, 0, 0, 0, 0, 0, NULL, NULL, NULL, nullptr);
}

} // namespace

TEST_F(EmulatedTime, JumpsToEachDeadlineInTurnAndOnlyThere) {
    struct Sleeper {
        DWORD ms;
        DWORD wokeAt = 0;
        DWORD origin;
    };
    std::vector<Sleeper> sleepers = {{3600000, 0, start}, {100, 0, start}, {250, 0, start}};
    std::vector<HANDLE> threads;
    for (Sleeper& s : sleepers)
        threads.push_back(Start(
            [](LPVOID p) -> DWORD {
                auto* s = static_cast<Sleeper*>(p);
                Sleep(s->ms);
                s->wokeAt = GetTickCount() - s->origin;
                return 0;
            },
            &s));
    // A timed wait that the object ends before its deadline.
    EXPECT_EQ(WaitForSingleObject(threads[1], 1000), WAIT_OBJECT_0);
    EXPECT_EQ(Elapsed(), 100u);
    EXPECT_EQ(WaitForSingleObject(threads[0], 200), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(Elapsed(), 300u) << "the timeout at 300 comes after the sleeper at 250";
    for (HANDLE thread : threads) Join(thread);
    EXPECT_EQ(sleepers[0].wokeAt, 3600000u);
    EXPECT_EQ(sleepers[1].wokeAt, 100u);
    EXPECT_EQ(sleepers[2].wokeAt, 250u);
    EXPECT_EQ(Elapsed(), 3600000u);
    Sleep(0);
    EXPECT_EQ(WaitForSingleObject(threads[0], 0), static_cast<DWORD>(WAIT_FAILED)) << "closed";
    EXPECT_EQ(Elapsed(), 3600000u) << "waits of no time do not move time";
}

// A thread busy outside the platform (here a real sleep) holds time still,
// and waiters of one deadline run one at a time.
TEST_F(EmulatedTime, StandsStillWhileAnyThreadRunsAndWakesEqualDeadlinesAlone) {
    struct Shared {
        std::atomic<bool> busyDone{false};
        bool sawBusyDone = true;
        int counter = 0;
        DWORD origin;
    } shared;
    shared.origin = start;
    auto sleeper = [](LPVOID p) -> DWORD {
        auto* s = static_cast<Shared*>(p);
        Sleep(10);
        s->sawBusyDone = s->sawBusyDone && s->busyDone.load() && GetTickCount() - s->origin == 10;
        // An unguarded read-modify-write: two woken together would lose one.
        int seen = s->counter;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        s->counter = seen + 1;
        return 0;
    };
    HANDLE a = Start(sleeper, &shared);
    HANDLE b = Start(sleeper, &shared);
    // New threads begin once the others wait: both go to sleep first.
    Sleep(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    shared.busyDone = true;
    Join(a);
    Join(b);
    EXPECT_TRUE(shared.sawBusyDone);
    EXPECT_EQ(shared.counter, 2);
    EXPECT_EQ(Elapsed(), 10u);
}

// What runs at one moment runs one after the other: a new thread begins
// once its creator waits, however long the creator is busy first.
TEST_F(EmulatedTime, ANewThreadBeginsOnceItsCreatorWaits) {
    static std::atomic<bool> creatorDone{false};
    static std::atomic<bool> sawCreatorDone{false};
    HANDLE thread = Start(
        [](LPVOID) -> DWORD {
            sawCreatorDone = creatorDone.load();
            return 0;
        },
        nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    creatorDone = true;
    Join(thread);
    EXPECT_TRUE(sawCreatorDone);
    EXPECT_EQ(Elapsed(), 0u);
}

// Woken together by one signal of an auto-reset event, only one waiter
// takes it; the other waits on for the next.
TEST_F(EmulatedTime, AnAutoResetEventGoesToOneWaiterAtATime) {
    static HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ASSERT_TRUE(event);
    static std::atomic<int> took{0};
    auto waiter = [](LPVOID) -> DWORD {
        DWORD result = WaitForSingleObject(event, 60000);
        if (result == WAIT_OBJECT_0) ++took;
        return result;
    };
    HANDLE a = Start(waiter, nullptr), b = Start(waiter, nullptr);
    Sleep(10);
    ASSERT_TRUE(SetEvent(event));
    Sleep(10);
    EXPECT_EQ(took.load(), 1);
    ASSERT_TRUE(SetEvent(event));
    for (HANDLE thread : {a, b}) {
        EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
        DWORD code = 0;
        EXPECT_TRUE(GetExitCodeThread(thread, &code));
        EXPECT_EQ(code, WAIT_OBJECT_0);
        CloseHandle(thread);
    }
    EXPECT_EQ(took.load(), 2);
    EXPECT_EQ(Elapsed(), 20u);
    CloseHandle(event);
}

// A message wait with a timeout ends at its deadline, at once; a message
// ends it before.
TEST_F(EmulatedTime, ATimedMessageWaitEndsAtItsDeadlineOrAtAMessage) {
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 250, QS_POSTMESSAGE), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(Elapsed(), 250u);
    HWND window = MakeWindow(u"EmulatedTimedWait", DefWindowProcW);
    ASSERT_TRUE(window);
    HANDLE poster = Start(
        [](LPVOID p) -> DWORD {
            Sleep(40);
            return PostMessageW(*static_cast<HWND*>(p), WM_USER, 0, 0);
        },
        &window);
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 1000, QS_POSTMESSAGE), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(Elapsed(), 290u) << "the message came at 290, before the deadline at 1250";
    Join(poster);
    DestroyWindow(window);
}

namespace {

LRESULT CALLBACK Receiver(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    static std::atomic<DWORD> latest{0};
    switch (message) {
    case WM_USER: // posted: how long after its posting it was handled
        latest = GetTickCount() - static_cast<DWORD>(wParam);
        return 0;
    case WM_USER + 1: // sent: answered after Sleep(lParam)
        Sleep(static_cast<DWORD>(lParam));
        return GetTickCount();
    case WM_USER + 2: return latest.load();
    case WM_CLOSE: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

DWORD WINAPI ReceiverThread(LPVOID parameter) {
    *static_cast<HWND*>(parameter) = MakeWindow(u"EmulatedReceiver", Receiver);
    MSG message;
    while (GetMessageW(&message, NULL, 0, 0) > 0) DispatchMessageW(&message);
    return 0;
}

} // namespace

// A message posted just before the poster sleeps is handled before time
// moves; a sent one holds time until its answer, which may itself wait.
TEST_F(EmulatedTime, MessagesBetweenThreadsAreHandledBeforeTimeMoves) {
    HWND window = NULL;
    HANDLE receiver = Start(ReceiverThread, &window);
    while (!window) Sleep(1);
    DWORD origin = GetTickCount();
    DWORD worst = 0;
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(PostMessageW(window, WM_USER, GetTickCount(), 0));
        Sleep(1);
        worst = std::max(worst, static_cast<DWORD>(SendMessageW(window, WM_USER + 2, 0, 0)));
    }
    EXPECT_EQ(worst, 0u) << "a posted message waited for time to move";
    EXPECT_EQ(GetTickCount() - origin, 300u);
    EXPECT_EQ(static_cast<DWORD>(SendMessageW(window, WM_USER + 1, 0, 40)), origin + 340);
    PostMessageW(window, WM_CLOSE, 0, 0);
    Join(receiver);
    EXPECT_EQ(GetTickCount() - origin, 340u);
}

// The program counts as running from its start until it first waits (it is
// busy for 50 ms of real time before it makes its window), reads the same
// clock, and its end is seen before time moves on.
TEST_F(EmulatedTime, IsSharedWithAProgramThatTheShellStarts) {
    // Our window, for the peer's post back.
    HWND home = MakeWindow(u"EmulatedHome", DefWindowProcW);
    ASSERT_TRUE(home);

    std::string title = "peer-" + std::to_string(getpid());
    std::u16string file, parameters;
    for (char c : std::string(EMULATED_PEER)) file += static_cast<char16_t>(c);
    for (char c : title) parameters += static_cast<char16_t>(c);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = u"open";
    info.lpFile = file.c_str();
    info.lpParameters = parameters.c_str();
    info.nShow = SW_HIDE;
    ASSERT_TRUE(ShellExecuteExW(&info)) << GetLastError();

    HWND peer = NULL;
    int looks = 0;
    for (; !peer && looks < 100; ++looks) {
        peer = FindWindowW(NULL, parameters.c_str());
        if (!peer) Sleep(10);
    }
    ASSERT_TRUE(peer);
    EXPECT_EQ(looks, 2) << "found at the first look after the first sleep";
    EXPECT_EQ(Elapsed(), 10u);

    EXPECT_EQ(static_cast<DWORD>(SendMessageW(peer, WM_USER, 0, 250)), start + 260) << "the peer's Sleep moved time";
    EXPECT_EQ(Elapsed(), 260u);

    ASSERT_TRUE(PostMessageW(peer, WM_USER + 1, home.value, 0));
    MSG message{};
    while (GetMessageW(&message, NULL, 0, 0) > 0 && message.message != WM_USER + 2) DispatchMessageW(&message);
    EXPECT_EQ(message.message, static_cast<UINT>(WM_USER + 2));
    EXPECT_EQ(static_cast<DWORD>(message.wParam), start + 260) << "the peer's clock is ours";

    // A timed message wait ends when the peer's post comes, at that moment:
    // the clock moves only once both wait.
    ASSERT_TRUE(PostMessageW(peer, WM_USER + 1, home.value, 0));
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 5000, QS_POSTMESSAGE), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(Elapsed(), 260u);
    ASSERT_TRUE(PeekMessageW(&message, NULL, WM_USER + 2, WM_USER + 2, PM_REMOVE));
    EXPECT_EQ(static_cast<DWORD>(message.wParam), start + 260);

    ASSERT_TRUE(PostMessageW(peer, WM_CLOSE, 0, 0));
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 60000), WAIT_OBJECT_0);
    EXPECT_EQ(Elapsed(), 260u) << "its end came before time moved";
    CloseHandle(info.hProcess);
    DestroyWindow(home);
}

// A thread that blocks outside the platform for good would hold time still
// for ever: after the stall bound the clock moves on without it, and says so.
TEST_F(EmulatedTime, MovesOnWithoutAThreadStuckOutsideThePlatform) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    HANDLE stuck = Start(
        [](LPVOID p) -> DWORD {
            char c;
            return read(*static_cast<int*>(p), &c, 1) == 1 ? 0 : 1;
        },
        &fds[0]);
    ::testing::internal::CaptureStderr();
    Sleep(10);
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Elapsed(), 10u);
    EXPECT_NE(said.find("emulated time has stood still"), std::string::npos) << said;
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    Join(stuck);
    close(fds[0]);
    close(fds[1]);
    Sleep(10);
    EXPECT_EQ(Elapsed(), 20u) << "the stuck thread counts again once it waits in the platform";
}

TEST(EmulatedTimeSwitch, RealTimeGoesOnFromTheEmulatedTime) {
    ASSERT_TRUE(CeStartEmulatedTime());
    EXPECT_TRUE(CeIsTimeEmulated());
    Sleep(86400000);
    DWORD emulated = GetTickCount();
    CeStopEmulatedTime();
    EXPECT_FALSE(CeIsTimeEmulated());
    DWORD after = GetTickCount();
    EXPECT_LT(after - emulated, 60000u) << "continues from the emulated day, without a jump back";
}
