// Emulated time: a clock that the processes of one desktop drive together.
//
// It stands still while any of their threads can run or a message between
// them is on its way, and when every thread waits it moves to the earliest
// deadline of a timed wait and wakes that one waiter, alone. Waiters whose
// deadlines are equal wake one after the other in the order in which they
// began to wait; each runs until everything waits again.
//
// The state lives in a page of the desktop directory (c-PID, made by the
// process that starts emulated time) that every process of the run maps:
// the time, the number of threads that can run in each process, the
// messages in flight and one record per waiting thread, under one robust
// process-shared lock. A thread counts as runnable from its creation (a
// program from its start by the shell) until it waits, and again once
// something wakes it: the waker counts it, before it can itself wait, so
// that time never moves between a wake and the woken thread running.
//
// A thread that is blocked outside the platform stays counted and holds time
// still; after five seconds of real time without any change the clock says so
// on standard error and moves on without it.
#pragma once

#include "kernel/clock.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace ce::kernel::emulated {

// Whether this process runs on emulated time (attaching a program that the
// shell started in an emulated run on first use).
bool Active();

// Makes a fresh page, its time `from`, and switches this process to it; the
// calling thread counts as runnable. False with the last error set.
bool Start(PlatformTime from);
// Back to the scaled real clock, which continues from the emulated time.
void Stop();

PlatformTime Now();

// A dispatcher wait (WaitUntil) on emulated time; lock is the dispatcher
// lock, held. Null when the process left emulated time meanwhile (or no
// waiter record was free) before the wait was over.
std::optional<bool> Wait(std::unique_lock<std::mutex>& lock, std::optional<PlatformTime> deadline,
                         const std::function<bool()>& ready);
// Lets every other thread that can run now go first: returns once all of
// them wait, before time moves. lock is the dispatcher lock, held. A thread
// that CreateThread made, and a program that the shell started, begin so:
// what runs at one moment runs one after the other, not side by side.
void Defer(std::unique_lock<std::mutex>& lock);

// Part of WakeWaiters: the waiters whose condition holds now are counted
// runnable and woken. Under the dispatcher lock.
void WakeReadyWaiters();

// The accounting of one thread's message waits (its queue): the owner calls
// Block just before it blocks and Resume just after; anyone calls Wake when
// something arrives for it. A Wake while the owner runs keeps its next Block
// from counting it as waiting.
class BlockingPoint {
public:
    // False when something arrived since the owner last looked: it looks
    // again instead of blocking. With a deadline the clock knows it: when
    // every thread waits it moves there and wakes this owner, as it wakes a
    // timed dispatcher wait (the owner sees it in DeadlineReached).
    bool Block(std::optional<PlatformTime> deadline = std::nullopt);
    void Resume();
    void Wake();
    // Whether the clock has reached the deadline of this block and woken it
    // (or holds no place for the deadline, and the owner must look at the
    // clock itself). The owner's, between Block and Resume.
    bool DeadlineReached() const;

private:
    enum State { Running, WakePending, Blocked, Woken };
    // Changed under the page's lock on emulated time; atomic since the
    // real clock's waits set it without.
    std::atomic<int> state_{Running};
    std::uint32_t epoch_ = 0;
    // The waiting record of a block with a deadline; null for none.
    void* record_ = nullptr;
    bool timed_ = false;
};

// A thread about to be created: counted runnable by its creator. Forget
// answers the count back when the thread could not be made.
struct NewThread {
    bool counted = false;
    std::uint32_t epoch = 0;
};
NewThread CountNewThread();
void ForgetNewThread(const NewThread& thread);
// The first thing a thread that CreateThread made does; it stops counting
// when it ends, after its last thread-local object has gone.
void AdoptNewThread(const NewThread& thread);

// A candidate for a new window's handle value: on emulated time the run's
// next one, so that the same run gives its windows the same values; null
// otherwise (the caller draws one at random).
std::optional<std::uint32_t> NextHandleCandidate();

// A message to another process: counted from before it is sent until the
// receiver has queued (or read) it; Arrived also when it could not be sent.
void MessageSent();
void MessageArrived();

// A program that the shell starts: counted runnable from before its start
// until it waits; its environment carries the place to take over. Ended
// (from the reaper) gives back what a program that was killed left counted.
struct ChildPlace {
    int slot = -1;
    std::uint64_t token = 0;
    // "CE_CLOCK_PAGE=..." and "CE_CLOCK_SLOT=..." for the child.
    std::string pageVariable;
    std::string slotVariable;
};
std::optional<ChildPlace> ReserveChild();
void ChildStarted(const ChildPlace& place, int pid);
void ChildEnded(const ChildPlace& place);

} // namespace ce::kernel::emulated
