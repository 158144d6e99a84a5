// Counts of the platform calls that the test's own thread makes, through
// the platform's call observer, with a hook that can act at a chosen call.
#pragma once

#include <ceplatform/observer.h>
#include <windows.h>

#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace player_test {

class CallLog {
public:
    // hook(call, argument, n) runs on the test's thread at its n-th call of
    // that kind (from 1), before the call does its work.
    using Hook = std::function<void(CeObservedCall call, ULONG_PTR argument, int n)>;

    explicit CallLog(Hook hook = {}) : hook_(std::move(hook)), thread_(GetCurrentThreadId()) {
        CeSetCallObserver(&CallLog::Observe, this);
    }
    ~CallLog() { CeSetCallObserver(nullptr, nullptr); }
    CallLog(const CallLog&) = delete;
    CallLog& operator=(const CallLog&) = delete;

    int Count(CeObservedCall call) const {
        std::lock_guard<std::mutex> hold(mutex_);
        auto it = arguments_.find(call);
        return it == arguments_.end() ? 0 : static_cast<int>(it->second.size());
    }

    std::vector<ULONG_PTR> Arguments(CeObservedCall call) const {
        std::lock_guard<std::mutex> hold(mutex_);
        auto it = arguments_.find(call);
        return it == arguments_.end() ? std::vector<ULONG_PTR>{} : it->second;
    }

private:
    static void Observe(CeObservedCall call, ULONG_PTR argument, void* context) {
        auto* log = static_cast<CallLog*>(context);
        if (GetCurrentThreadId() != log->thread_) return;
        int n;
        {
            std::lock_guard<std::mutex> hold(log->mutex_);
            std::vector<ULONG_PTR>& seen = log->arguments_[call];
            seen.push_back(argument);
            n = static_cast<int>(seen.size());
        }
        if (log->hook_) log->hook_(call, argument, n);
    }

    Hook hook_;
    DWORD thread_;
    mutable std::mutex mutex_;
    std::map<CeObservedCall, std::vector<ULONG_PTR>> arguments_;
};

} // namespace player_test
