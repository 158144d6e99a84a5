// Threads and kernel handles: detached threads, waits with and without
// timeouts, suspended starts, exit codes, and the handle table under
// concurrent use.
#include "support/on_wine.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr DWORD kSentinelError = 0xDEADBEEF;

// A door that threads wait at until the test opens it.
class Gate {
public:
    void Open() {
        std::lock_guard<std::mutex> hold(lock_);
        open_ = true;
        opened_.notify_all();
    }
    void Wait() {
        std::unique_lock<std::mutex> lock(lock_);
        opened_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex lock_;
    std::condition_variable opened_;
    bool open_ = false;
};

struct GatedJob {
    Gate gate;
    DWORD exitCode = 0;
    std::promise<DWORD> ranOnThread;
};

DWORD WINAPI RunGatedJob(LPVOID parameter) {
    auto* job = static_cast<GatedJob*>(parameter);
    job->gate.Wait();
    job->ranOnThread.set_value(GetCurrentThreadId());
    return job->exitCode;
}

} // namespace

TEST(Threads, AThreadRunsOnAfterItsHandleIsClosed) {
    // Static: the thread may still be leaving the job after the test ends.
    static GatedJob job;
    std::future<DWORD> ran = job.ranOnThread.get_future();
    DWORD id = 0;
    HANDLE h = CreateThread(nullptr, 0, RunGatedJob, &job, 0, &id);
    ASSERT_NE(h, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, GetCurrentThreadId());
    EXPECT_TRUE(CloseHandle(h));

    job.gate.Open();
    ASSERT_EQ(ran.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "the closed thread never ran";
    EXPECT_EQ(ran.get(), id) << "the id handed out is the thread's own";
}

TEST(Threads, AWaitTimesOutInPlatformTimeThenSeesTheExit) {
    static GatedJob job;
    job.exitCode = 0x1234;
    HANDLE h = CreateThread(nullptr, 0, RunGatedJob, &job, 0, nullptr);
    ASSERT_NE(h, nullptr);

    DWORD before = GetTickCount();
    EXPECT_EQ(WaitForSingleObject(h, 50), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_GE(GetTickCount() - before, 50u) << "the wait lasted its timeout";
    EXPECT_EQ(WaitForSingleObject(h, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(h, &code));
    EXPECT_EQ(code, STILL_ACTIVE);

    job.gate.Open();
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0) << "a finished thread stays signalled";
    ASSERT_TRUE(GetExitCodeThread(h, &code));
    EXPECT_EQ(code, 0x1234u);
    EXPECT_TRUE(CloseHandle(h));
}

TEST(Threads, ASuspendedThreadStartsOnResume) {
    static std::atomic<int> runs{0};
    auto body = [](LPVOID) WINAPI -> DWORD {
        ++runs;
        return 5;
    };
    DWORD id = 0;
    HANDLE h = CreateThread(nullptr, 0, body, nullptr, CREATE_SUSPENDED, &id);
    ASSERT_NE(h, nullptr);
    EXPECT_NE(id, 0u) << "a suspended thread has its id already";

    EXPECT_EQ(WaitForSingleObject(h, 20), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(runs.load(), 0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(h, &code));
    EXPECT_EQ(code, STILL_ACTIVE);

    EXPECT_EQ(ResumeThread(h), 1u) << "the previous suspend count";
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(runs.load(), 1);
    ASSERT_TRUE(GetExitCodeThread(h, &code));
    EXPECT_EQ(code, 5u);
    EXPECT_EQ(ResumeThread(h), 0u) << "not suspended any more";
    EXPECT_TRUE(CloseHandle(h));
}

// The safe form: under Wine the new thread runs at address 0 and takes the
// process down.
TEST(Threads, CreateThreadWithoutARoutineFails) {
    if (qtp::test::kOnWine) GTEST_SKIP() << "Wine starts the thread at address 0";
    SetLastError(kSentinelError);
    EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(Handles, ClosedAndUnknownHandlesAreRefused) {
    HANDLE closed = CreateThread(
        nullptr, 0, [](LPVOID) WINAPI -> DWORD { return 0; }, nullptr, 0, nullptr);
    ASSERT_NE(closed, nullptr);
    ASSERT_EQ(WaitForSingleObject(closed, INFINITE), WAIT_OBJECT_0);
    ASSERT_TRUE(CloseHandle(closed));

    struct Case {
        const char* what;
        HANDLE handle;
    };
    const Case cases[] = {
        {"null", nullptr},
        {"closed", closed},
        {"never given out", HANDLE(0x7FFFFFF0u)},
        // On the desktop this is the value of GetCurrentProcess's pseudo
        // handle; CE's pseudo handle of the process is another value.
        {"INVALID_HANDLE_VALUE", INVALID_HANDLE_VALUE},
    };
    for (const Case& c : cases) {
        if (qtp::test::kOnWine && c.handle == INVALID_HANDLE_VALUE) continue;
        SCOPED_TRACE(c.what);
        SetLastError(kSentinelError);
        EXPECT_FALSE(CloseHandle(c.handle));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        SetLastError(kSentinelError);
        EXPECT_EQ(WaitForSingleObject(c.handle, 0), WAIT_FAILED);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        DWORD code = 77;
        SetLastError(kSentinelError);
        EXPECT_FALSE(GetExitCodeThread(c.handle, &code));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_EQ(code, 77u);
        SetLastError(kSentinelError);
        EXPECT_EQ(ResumeThread(c.handle), static_cast<DWORD>(-1));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
}

// Threads that each create, wait for and close threads of their own: every
// handle must name its own thread, and every close must count once. (A second
// close is refused on the stand-in, whose handle values are never given out
// again; Wine gives a closed handle's value to the next object, so there the
// second close would close another thread's handle.)
TEST(Handles, TheTableHoldsUpUnderConcurrentUse) {
    constexpr int kWorkers = 8;
    constexpr int kRounds = 40;
    std::atomic<int> faults{0};
    auto echo = [](LPVOID parameter)
                    WINAPI -> DWORD { return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(parameter)); };
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&, w] {
            for (int r = 0; r < kRounds; ++r) {
                DWORD expected = static_cast<DWORD>(w * 1000 + r);
                HANDLE h = CreateThread(nullptr, 0, echo,
                                        reinterpret_cast<LPVOID>(static_cast<std::uintptr_t>(expected)), 0, nullptr);
                DWORD code = 0;
                if (!h || WaitForSingleObject(h, INFINITE) != WAIT_OBJECT_0 || !GetExitCodeThread(h, &code) ||
                    code != expected || !CloseHandle(h) || (!qtp::test::kOnWine && CloseHandle(h)))
                    ++faults;
            }
        });
    }
    for (std::thread& t : workers) t.join();
    EXPECT_EQ(faults.load(), 0);
}

namespace {

[[noreturn]] void EndFromDeepInside(DWORD code) { ExitThread(code); }

DWORD WINAPI ExitsEarly(LPVOID parameter) { EndFromDeepInside(*static_cast<DWORD*>(parameter)); }

} // namespace

TEST(Threads, ExitThreadEndsTheThreadWithItsCode) {
    DWORD code = 1234;
    HANDLE thread = CreateThread(nullptr, 0, ExitsEarly, &code, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(WaitForSingleObject(thread, 30000), WAIT_OBJECT_0);
    DWORD exitCode = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &exitCode));
    EXPECT_EQ(exitCode, 1234u);
    EXPECT_TRUE(CloseHandle(thread));
}

TEST(Interlocked, AnswersTheNewOrThePreviousValue) {
    LONG word = 5;
    EXPECT_EQ(InterlockedIncrement(&word), 6);
    EXPECT_EQ(InterlockedDecrement(&word), 5);
    EXPECT_EQ(InterlockedExchange(&word, -3), 5);
    EXPECT_EQ(InterlockedCompareExchange(&word, 9, 4), -3) << "no match: unchanged";
    EXPECT_EQ(word, -3);
    EXPECT_EQ(InterlockedCompareExchange(&word, 9, -3), -3);
    EXPECT_EQ(word, 9);
    LONG low = static_cast<LONG>(0x80000000u);
    EXPECT_EQ(InterlockedDecrement(&low), 0x7FFFFFFF) << "wraps as a 32-bit word";
}

// Counters changed from many threads: the interlocked one and the one
// under a critical section (entered twice by its owner) both come out exact.
TEST(Interlocked, CountsAndACriticalSectionHoldUnderContention) {
    struct Shared {
        LONG interlocked = 0;
        CRITICAL_SECTION section;
        long guarded = 0;
    } shared;
    InitializeCriticalSection(&shared.section);
    constexpr int kThreads = 8;
    constexpr int kRounds = 20000;
    auto work = [](LPVOID parameter) WINAPI -> DWORD {
        auto* s = static_cast<Shared*>(parameter);
        for (int i = 0; i < kRounds; ++i) {
            InterlockedIncrement(&s->interlocked);
            EnterCriticalSection(&s->section);
            EnterCriticalSection(&s->section);
            ++s->guarded;
            LeaveCriticalSection(&s->section);
            LeaveCriticalSection(&s->section);
        }
        return 0;
    };
    std::vector<HANDLE> threads;
    for (int t = 0; t < kThreads; ++t) threads.push_back(CreateThread(nullptr, 0, work, &shared, 0, nullptr));
    for (HANDLE thread : threads) {
        ASSERT_NE(thread, nullptr);
        EXPECT_EQ(WaitForSingleObject(thread, 60000), WAIT_OBJECT_0);
        CloseHandle(thread);
    }
    EXPECT_EQ(shared.interlocked, kThreads * kRounds);
    EXPECT_EQ(shared.guarded, kThreads * kRounds);
    DeleteCriticalSection(&shared.section);
}
