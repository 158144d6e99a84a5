#include "kernel/clock.h"

#include "kernel/emulated_time.h"

#include <ceplatform/clock.h>
#include <ceplatform/observer.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace ce::kernel {

namespace {

constexpr PlatformTime kNanosPerMilli = 1000000;

// Real waits are cut into pieces of at most a day, so that no wait hands the
// condition variable a deadline near the limits of the clock's range.
constexpr auto kLongestRealWait = std::chrono::hours(24);

double ScaleFromEnvironment() {
    const char* text = std::getenv("CE_CLOCK_SCALE");
    if (!text || !*text) return 1.0;
    if (std::optional<double> scale = ParseClockScale(text)) return *scale;
    std::fprintf(stderr, "ceplatform: CE_CLOCK_SCALE=\"%s\" is not a number from %g to %g; the clock runs at 1\n", text,
                 CE_CLOCK_SCALE_MIN, CE_CLOCK_SCALE_MAX);
    return 1.0;
}

struct Dispatcher {
    std::mutex lock;
    std::condition_variable wake;
    std::vector<const Waker*> wakers;
    ScaledClock clock{RealClock::now(), ScaleFromEnvironment()};
};

// Never destroyed: detached threads may still wait on it while the process
// ends.
Dispatcher& TheDispatcher() {
    static Dispatcher* dispatcher = new Dispatcher;
    return *dispatcher;
}

} // namespace

bool IsValidClockScale(double scale) { return scale >= CE_CLOCK_SCALE_MIN && scale <= CE_CLOCK_SCALE_MAX; }

std::optional<double> ParseClockScale(const char* text) {
    if (!text) return std::nullopt;
    const char* end = text + std::strlen(text);
    double value = 0;
    // from_chars reads the C locale's form whatever locale the program set.
    std::from_chars_result r = std::from_chars(text, end, value);
    if (r.ec != std::errc() || r.ptr != end || !IsValidClockScale(value)) return std::nullopt;
    return value;
}

std::mutex& DispatcherLock() { return TheDispatcher().lock; }

namespace {

// Wakes the waits whose condition may hold now, and of the wakers either
// those whose objects are ready or, when the clock changed, every one.
void Wake(bool everyWaker) {
    Dispatcher& d = TheDispatcher();
    emulated::WakeReadyWaiters();
    d.wake.notify_all();
    for (const Waker* waker : d.wakers)
        if (everyWaker || waker->ready()) waker->wake();
}

} // namespace

void WakeWaiters() { Wake(false); }

void WakeWaitersForTheClock() { Wake(true); }

void AddWaker(const Waker* waker) { TheDispatcher().wakers.push_back(waker); }

void RemoveWaker(const Waker* waker) { std::erase(TheDispatcher().wakers, waker); }

RealClock::duration RealTimeUntil(PlatformTime deadline) {
    if (PlatformNow() >= deadline) return RealClock::duration::zero();
    Dispatcher& d = TheDispatcher();
    RealClock::time_point now = RealClock::now();
    RealClock::duration left = d.clock.RealAt(deadline) - now;
    return std::clamp<RealClock::duration>(left, RealClock::duration(1), kLongestRealWait);
}

PlatformTime PlatformNow() {
    if (emulated::Active()) return emulated::Now();
    return TheDispatcher().clock.PlatformAt(RealClock::now());
}

std::optional<PlatformTime> DeadlineAfter(PlatformTime from, DWORD ms) {
    if (ms == INFINITE) return std::nullopt;
    return from + static_cast<PlatformTime>(ms) * kNanosPerMilli;
}

bool WaitUntil(std::unique_lock<std::mutex>& lock, std::optional<PlatformTime> deadline,
               const std::function<bool()>& ready) {
    Dispatcher& d = TheDispatcher();
    for (;;) {
        if (emulated::Active()) {
            if (std::optional<bool> done = emulated::Wait(lock, deadline, ready)) return *done;
            // No record to wait in: a look again shortly.
            if (emulated::Active()) d.wake.wait_for(lock, std::chrono::milliseconds(1));
            continue;
        }
        if (ready()) return true;
        if (!deadline) {
            d.wake.wait(lock);
            continue;
        }
        RealClock::time_point now = RealClock::now();
        if (d.clock.PlatformAt(now) >= *deadline) return false;
        // The scale may change while we wait; WakeWaiters then makes us
        // work the real deadline out again.
        d.wake.wait_until(lock, std::min(d.clock.RealAt(*deadline), now + kLongestRealWait));
    }
}

} // namespace ce::kernel

using namespace ce::kernel;

EXTERN_C BOOL WINAPI CeSetClockScale(double scale) {
    if (!IsValidClockScale(scale)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> hold(DispatcherLock());
    TheDispatcher().clock.Rescale(RealClock::now(), scale);
    WakeWaitersForTheClock();
    return TRUE;
}

EXTERN_C BOOL WINAPI CeStartEmulatedTime() {
    std::lock_guard<std::mutex> hold(DispatcherLock());
    if (!emulated::Start(PlatformNow())) return FALSE;
    WakeWaitersForTheClock();
    return TRUE;
}

EXTERN_C void WINAPI CeStopEmulatedTime() {
    std::lock_guard<std::mutex> hold(DispatcherLock());
    if (!emulated::Active()) return;
    PlatformTime now = emulated::Now();
    emulated::Stop();
    TheDispatcher().clock.Continue(RealClock::now(), now);
    WakeWaitersForTheClock();
}

EXTERN_C BOOL WINAPI CeIsTimeEmulated() { return emulated::Active(); }

EXTERN_C double WINAPI CeGetClockScale() {
    std::lock_guard<std::mutex> hold(DispatcherLock());
    return TheDispatcher().clock.Scale();
}

EXTERN_C void WINAPI Sleep(DWORD dwMilliseconds) {
    CeReportCall(CeCallSleep, dwMilliseconds);
    if (dwMilliseconds == 0) {
        // The rest of the moment goes to the others: on emulated time until
        // they all wait.
        std::unique_lock<std::mutex> lock(DispatcherLock());
        if (emulated::Active()) return emulated::Defer(lock);
        lock.unlock();
        std::this_thread::yield();
        return;
    }
    std::unique_lock<std::mutex> lock(DispatcherLock());
    WaitUntil(lock, DeadlineAfter(PlatformNow(), dwMilliseconds), [] { return false; });
}

// Milliseconds of platform time; wraps around after 49.7 days as on the device.
EXTERN_C DWORD WINAPI GetTickCount() {
    std::lock_guard<std::mutex> hold(DispatcherLock());
    return static_cast<DWORD>(PlatformNow() / kNanosPerMilli);
}
