// A home screen as far as one row sees it: an IRowHost that records every
// repaint request (the thread, the platform time, the row's indicator at
// that moment) and can tell whether the row still holds it.
#pragma once

#include "plugin/player_row_plugin.h"

#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace rowtest {

struct RepaintCall {
    DWORD thread;
    DWORD tick;  // GetTickCount() at the call
    HROW row;
    LONG value;
    IndicatorState seen;  // the watched row's indicator during the call
};

class TestHost final : public IRowHost {
public:
    // Hosts alive in the process.
    static std::atomic<int>& Live() {
        static std::atomic<int> live{0};
        return live;
    }

    // `watched`: the row whose indicator each call notes; may be null.
    explicit TestHost(const PlayerRowPlugin* watched = nullptr) : watched_(watched) { ++Live(); }

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IRowHost)) {
            *out = static_cast<IRowHost*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&references_); }
    STDMETHODIMP_(ULONG) Release() override {
        lastReleaseThread_ = GetCurrentThreadId();
        const LONG count = InterlockedDecrement(&references_);
        if (count == 0) delete this;
        return count;
    }

    STDMETHODIMP InvalidateRow(HROW row, LONG value) override {
        if (!held_) ++callsWhileNotHeld_;
        std::lock_guard<std::mutex> hold(mutex_);
        calls_.push_back({GetCurrentThreadId(), GetTickCount(), row, value,
                          watched_ ? watched_->Indicator.load() : IndicatorNone});
        return S_OK;
    }

    // The test says when the row holds the host: before SetSite hands it over
    // and after the SetSite that gives it up has returned.
    void SetHeld(bool held) { held_ = held; }
    int CallsWhileNotHeld() const { return callsWhileNotHeld_; }

    std::vector<RepaintCall> Calls() const {
        std::lock_guard<std::mutex> hold(mutex_);
        return calls_;
    }
    LONG References() const { return InterlockedCompareExchange(&references_, 0, 0); }
    DWORD LastReleaseThread() const { return lastReleaseThread_; }

private:
    ~TestHost() { --Live(); }

    const PlayerRowPlugin* watched_;
    mutable LONG references_ = 1;
    std::atomic<bool> held_{false};
    std::atomic<int> callsWhileNotHeld_{0};
    std::atomic<DWORD> lastReleaseThread_{0};
    mutable std::mutex mutex_;
    std::vector<RepaintCall> calls_;
};

// Polls until `done` holds, looking once every platform millisecond, for at
// most a minute of platform time: on emulated time the threads that `done`
// waits for run whenever the test thread sleeps.
inline bool WaitUntil(const std::function<bool()>& done) {
    for (DWORD waited = 0; !done(); ++waited) {
        if (waited == 60000) return false;
        Sleep(1);
    }
    return true;
}

// A row's reference count, read as the interlocked word it is.
inline LONG ReferencesOf(PlayerRowPlugin* row) {
    return InterlockedCompareExchange(&row->RefCount, 0, 0);
}

} // namespace rowtest
