// A home screen as far as one row sees it, configurable to the ways a real
// one may be written: how InvalidateRow reaches the host's own thread
// (handled where it is called, posted to a window of the host's thread, or
// sent to it), whether the reference count is interlocked or a plain integer
// (as a host that expects calls on its own thread only may keep it), and
// what else the host does inside InvalidateRow. It records every repaint
// request and every reference change made on a thread other than its own,
// and, if asked, the order of every call of its interface by name.
#pragma once

#include "contract/host_contract.h"

#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace qtp::test {

struct HostCall {
    DWORD thread; // where InvalidateRow was called
    DWORD tick;   // GetTickCount() at the call
    HROW row;
    LONG value;
    LONG seen;      // what the probe answered during the call
    bool delivered; // handled on the host's thread (always, but for Delivery::Direct off it)
};

// Calls in the order they came, as "NAME.Method": the host's and, where a
// test writes to the same log, those of the objects around it.
using CallLog = std::vector<std::string>;

// How InvalidateRow made off the host's thread reaches it.
enum class HostDelivery { Direct, Post, Send };
// How the host keeps its reference count.
enum class HostCounting { Interlocked, Plain };

struct FakeRowHostOptions {
    HostDelivery delivery = HostDelivery::Direct;
    HostCounting counting = HostCounting::Interlocked;
    // Noted with every call, on the calling thread: a row's indicator, for
    // instance.
    std::function<LONG()> probe;
    // Runs inside every InvalidateRow made off the host's thread, before the
    // request is handed on.
    std::function<void()> onForeignCall;
    // Without, calls are only counted: a long run keeps no list.
    bool keepCalls = true;
    // Where every QueryInterface, AddRef, Release and InvalidateRow is noted
    // under `name`, when set; for a host called on one thread only.
    CallLog* log = nullptr;
    std::string name = "host";
};

class FakeRowHost : public IRowHost {
public:
    using Delivery = HostDelivery;
    using Counting = HostCounting;
    using Options = FakeRowHostOptions;

    // Hosts alive in the process.
    static std::atomic<int>& Live() {
        static std::atomic<int> live{0};
        return live;
    }

    // The host's thread is the one that makes it. Post and Send need a
    // message loop on that thread (Pump, or the caller's own).
    explicit FakeRowHost(Options options = {}) : options_(std::move(options)), thread_(GetCurrentThreadId()) {
        ++Live();
        if (options_.delivery != Delivery::Direct) window_ = CreateDeliveryWindow(this);
    }

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        Note("QueryInterface");
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IRowHost)) {
            *out = static_cast<IRowHost*>(this);
            Change(+1); // noted as the query alone
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override {
        Note("AddRef");
        return Change(+1);
    }
    STDMETHODIMP_(ULONG) Release() override {
        Note("Release");
        const LONG count = Change(-1);
        if (count == 0) delete this;
        return count;
    }

    STDMETHODIMP InvalidateRow(HROW row, LONG value) override {
        Note("InvalidateRow");
        if (!held_) ++callsWhileNotHeld_;
        const bool foreign = GetCurrentThreadId() != thread_;
        const LONG seen = options_.probe ? options_.probe() : 0;
        if (foreign) {
            foreignCallsStarted_++;
            if (options_.onForeignCall) options_.onForeignCall();
        }
        if (!foreign || options_.delivery == Delivery::Direct) {
            Record({GetCurrentThreadId(), GetTickCount(), row, value, seen, !foreign});
        } else {
            Pending* pending = new Pending{{GetCurrentThreadId(), GetTickCount(), row, value, seen, true}};
            if (options_.delivery == Delivery::Post) {
                if (!PostMessageW(window_, kDeliver, 0, reinterpret_cast<LPARAM>(pending))) delete pending;
            } else {
                SendMessageW(window_, kDeliver, 0, reinterpret_cast<LPARAM>(pending));
            }
        }
        if (foreign) foreignCallsEnded_++;
        return S_OK;
    }

    // Handles what was posted or sent to the host's thread; call there.
    static void Pump() {
        MSG message;
        while (PeekMessageW(&message, NULL, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }

    // The test says when the row holds the host: before SetSite hands it over
    // and after the SetSite that gives it up has returned.
    void SetHeld(bool held) { held_ = held; }
    int CallsWhileNotHeld() const { return callsWhileNotHeld_; }
    // Calls from other threads than the host's that have begun, and ended.
    int ForeignCallsStarted() const { return foreignCallsStarted_; }
    int ForeignCallsEnded() const { return foreignCallsEnded_; }

    // Every call handled (kept or not).
    long CallCount() const { return callCount_; }
    std::vector<HostCall> Calls() const {
        std::lock_guard<std::mutex> hold(mutex_);
        return calls_;
    }
    // Plain counts are read only where no other thread can change them.
    LONG References() const {
        return options_.counting == Counting::Plain ? references_ : InterlockedCompareExchange(&references_, 0, 0);
    }
    // AddRef and Release calls made off the host's thread, and the last one's
    // thread (0 for none).
    LONG ForeignReferenceChanges() const {
        return options_.counting == Counting::Plain ? foreignChanges_
                                                    : InterlockedCompareExchange(&foreignChanges_, 0, 0);
    }
    DWORD ForeignReferenceThread() const { return foreignThread_.load(std::memory_order_relaxed); }
    DWORD Thread() const { return thread_; }

protected:
    virtual ~FakeRowHost() {
        if (window_) DestroyWindow(window_);
        --Live();
    }

private:
    static constexpr UINT kDeliver = WM_APP + 0x40;

    struct Pending {
        HostCall call;
    };

    // A plain count is changed with plain operations, so that ThreadSanitizer
    // sees a change made off the host's thread race with the host's own.
    LONG Change(LONG delta) {
        const bool foreign = GetCurrentThreadId() != thread_;
        if (options_.counting == Counting::Plain) {
            if (foreign) {
                ++foreignChanges_;
                foreignThread_.store(GetCurrentThreadId(), std::memory_order_relaxed);
            }
            references_ += delta;
            return references_;
        }
        if (foreign) {
            InterlockedIncrement(&foreignChanges_);
            foreignThread_.store(GetCurrentThreadId(), std::memory_order_relaxed);
        }
        return delta > 0 ? InterlockedIncrement(&references_) : InterlockedDecrement(&references_);
    }

    void Note(const char* method) {
        if (options_.log) options_.log->push_back(options_.name + "." + method);
    }

    void Record(const HostCall& call) {
        ++callCount_;
        if (!options_.keepCalls) return;
        std::lock_guard<std::mutex> hold(mutex_);
        calls_.push_back(call);
    }

    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message != kDeliver) return DefWindowProcW(window, message, wParam, lParam);
        Pending* pending = reinterpret_cast<Pending*>(lParam);
        Owner(window)->Record(pending->call);
        delete pending;
        return 0;
    }

    // The host that a delivery window belongs to.
    static FakeRowHost*& Owner(HWND window) {
        static std::mutex lock;
        static std::vector<std::pair<HWND, FakeRowHost*>> owners;
        std::lock_guard<std::mutex> hold(lock);
        for (auto& entry : owners)
            if (entry.first == window) return entry.second;
        owners.emplace_back(window, nullptr);
        return owners.back().second;
    }

    static HWND CreateDeliveryWindow(FakeRowHost* host) {
        static const bool registered = [] {
            WNDCLASSW windowClass{};
            windowClass.lpfnWndProc = Proc;
            windowClass.lpszClassName = TEXT("FakeRowHostDelivery");
            return RegisterClassW(&windowClass) != 0;
        }();
        if (!registered) return NULL;
        HWND window =
            CreateWindowExW(0, TEXT("FakeRowHostDelivery"), TEXT(""), WS_POPUP, 0, 0, 0, 0, NULL, NULL, NULL, nullptr);
        if (window) Owner(window) = host;
        return window;
    }

    const Options options_;
    const DWORD thread_;
    HWND window_ = NULL;
    mutable LONG references_ = 1;
    mutable LONG foreignChanges_ = 0;
    // Relaxed: it orders nothing, so it hides no race from ThreadSanitizer.
    std::atomic<DWORD> foreignThread_{0};
    std::atomic<bool> held_{false};
    std::atomic<int> callsWhileNotHeld_{0};
    std::atomic<int> foreignCallsStarted_{0};
    std::atomic<int> foreignCallsEnded_{0};
    std::atomic<long> callCount_{0};
    mutable std::mutex mutex_;
    std::vector<HostCall> calls_;
};

} // namespace qtp::test
