// The platform clock and the dispatcher: the one lock and condition under
// which every kernel wait (Sleep, WaitForSingleObject, a suspended thread)
// sleeps, and which every change that could end a wait signals.
#pragma once

#include <windows.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>

namespace ce::kernel {

using RealClock = std::chrono::steady_clock;

// Platform time in nanoseconds. At scale 1 it is the real monotonic clock.
using PlatformTime = std::int64_t;

// Maps real time to platform time: from an anchor on, platform time runs
// `scale` times as fast as real time. A change of scale re-anchors at the
// moment of the change, so platform time never jumps.
class ScaledClock {
public:
    ScaledClock(RealClock::time_point anchor, double scale)
        : anchorReal_(anchor), anchorPlatform_(anchor.time_since_epoch().count()), scale_(scale) {}

    double Scale() const { return scale_; }

    PlatformTime PlatformAt(RealClock::time_point real) const {
        double elapsed = static_cast<double>((real - anchorReal_).count()) * scale_;
        return Saturate(static_cast<double>(anchorPlatform_) + elapsed);
    }

    // The first real moment at which platform time has reached `platform`.
    RealClock::time_point RealAt(PlatformTime platform) const {
        double elapsed = std::ceil(static_cast<double>(platform - anchorPlatform_) / scale_);
        return anchorReal_ + RealClock::duration(Saturate(elapsed));
    }

    // Platform time goes on from `platform` at the real moment `real`.
    void Continue(RealClock::time_point real, PlatformTime platform) {
        anchorReal_ = real;
        anchorPlatform_ = platform;
    }

    void Rescale(RealClock::time_point now, double scale) {
        anchorPlatform_ = PlatformAt(now);
        anchorReal_ = now;
        scale_ = scale;
    }

private:
    // Far enough from the limits that adding a wait to it cannot overflow.
    static PlatformTime Saturate(double v) {
        constexpr double limit = static_cast<double>(std::numeric_limits<PlatformTime>::max() / 4);
        if (v > limit) return static_cast<PlatformTime>(limit);
        if (v < -limit) return static_cast<PlatformTime>(-limit);
        return static_cast<PlatformTime>(v);
    }

    RealClock::time_point anchorReal_;
    PlatformTime anchorPlatform_;
    double scale_;
};

// A scale as CE_CLOCK_SCALE gives it: a decimal number in the accepted range,
// nothing else around it. Null for anything else.
std::optional<double> ParseClockScale(const char* text);
bool IsValidClockScale(double scale);

// The dispatcher lock; held while reading or changing the state of kernel
// objects that waits look at.
std::mutex& DispatcherLock();

// Wakes every waiter so that it looks at its condition again (on emulated
// time, counting those whose condition holds as runnable), and the wakers
// whose condition holds. Call with the dispatcher lock held.
void WakeWaiters();
// The clock changed: WakeWaiters, and every waker, whose timeout is
// measured anew. Call with the dispatcher lock held.
void WakeWaitersForTheClock();

// A thread that waits on something besides the dispatcher's condition (its
// message queue) and must also wake when one of its kernel objects changes:
// WakeWaiters calls wake when ready answers true, with the dispatcher lock
// held, so neither may take that lock. Add and remove with the dispatcher
// lock held.
struct Waker {
    std::function<bool()> ready;
    std::function<void()> wake;
};
void AddWaker(const Waker* waker);
void RemoveWaker(const Waker* waker);

// Real time from now until platform time reaches `deadline` on the scaled
// clock, never negative and at most a day. Call with the dispatcher lock
// held.
RealClock::duration RealTimeUntil(PlatformTime deadline);

// Platform time now. Call with the dispatcher lock held.
PlatformTime PlatformNow();

// Platform time `ms` milliseconds after `from`; null for INFINITE.
std::optional<PlatformTime> DeadlineAfter(PlatformTime from, DWORD ms);

// Waits, with `lock` (the dispatcher lock) held, until `ready` answers true
// or the platform clock reaches `deadline` (never, when null). Answers
// whether `ready` was satisfied; a condition that holds at the deadline
// counts as satisfied.
bool WaitUntil(std::unique_lock<std::mutex>& lock, std::optional<PlatformTime> deadline,
               const std::function<bool()>& ready);

} // namespace ce::kernel
