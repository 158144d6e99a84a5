// The lock of all GDI state: recursive, so that one entry point may use
// another. Taking it when it is free is one compare-exchange and giving it
// back one exchange; a thread that finds it held sleeps in the kernel until
// it is given back.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

namespace ce::gdi {

class StateLock {
public:
    constexpr StateLock() = default;
    StateLock(const StateLock&) = delete;
    StateLock& operator=(const StateLock&) = delete;

    void lock() {
        const std::uintptr_t self = Self();
        if (owner_.load(std::memory_order_relaxed) == self) {
            ++depth_;
            return;
        }
        int expected = kFree;
        if (!word_.compare_exchange_strong(expected, kHeld, std::memory_order_acquire)) Wait();
        owner_.store(self, std::memory_order_relaxed);
    }

    bool try_lock() {
        const std::uintptr_t self = Self();
        if (owner_.load(std::memory_order_relaxed) == self) {
            ++depth_;
            return true;
        }
        int expected = kFree;
        if (!word_.compare_exchange_strong(expected, kHeld, std::memory_order_acquire)) return false;
        owner_.store(self, std::memory_order_relaxed);
        return true;
    }

    void unlock() {
        if (depth_ > 0) {
            --depth_;
            return;
        }
        owner_.store(0, std::memory_order_relaxed);
        if (word_.exchange(kFree, std::memory_order_release) == kWaited) word_.notify_one();
    }

private:
    enum : int { kFree, kHeld, kWaited }; // kWaited: held, and a thread may sleep on it

    // The owner reads only its own id back: no other thread writes that.
    static std::uintptr_t Self() { return static_cast<std::uintptr_t>(pthread_self()); }

    void Wait() {
        while (word_.exchange(kWaited, std::memory_order_acquire) != kFree)
            word_.wait(kWaited, std::memory_order_relaxed);
    }

    std::atomic<std::uintptr_t> owner_{0};
    int depth_ = 0; // the owner's holds beyond the first
    std::atomic<int> word_{kFree};
};

} // namespace ce::gdi
