#include <ceplatform/observer.h>

#include "kernel/modules.h"
#include "observe/outcome.h"

#include <atomic>
#include <mutex>

namespace {

// One observer and its context. The lock is held while the observer runs,
// so that setting a new one waits for the reports under way.
template <typename Observer>
struct Observation {
    std::recursive_mutex mutex;
    std::atomic<Observer> observer{nullptr}; // read without the lock to skip work when none is set
    void* context = nullptr;

    void Set(Observer to, void* with) {
        std::lock_guard<std::recursive_mutex> hold(mutex);
        observer = to;
        context = with;
    }
    template <typename... Arguments>
    void Report(Arguments... arguments) {
        if (!observer.load(std::memory_order_acquire)) return;
        std::lock_guard<std::recursive_mutex> hold(mutex);
        if (Observer to = observer) to(arguments..., context);
    }
};

// Never destroyed: threads may still report while the process exits.
Observation<CeCallObserver>& Calls() {
    static auto* observation = new Observation<CeCallObserver>;
    return *observation;
}

Observation<CeOutcomeObserver>& Outcomes() {
    static auto* observation = new Observation<CeOutcomeObserver>;
    return *observation;
}

} // namespace

EXTERN_C void WINAPI CeSetCallObserver(CeCallObserver observer, void* context) { Calls().Set(observer, context); }

EXTERN_C void WINAPI CeReportCall(CeObservedCall call, ULONG_PTR argument) { Calls().Report(call, argument); }

EXTERN_C void WINAPI CeSetOutcomeObserver(CeOutcomeObserver observer, void* context) {
    Outcomes().Set(observer, context);
}

namespace ce::observe {

bool OutcomesObserved() { return Outcomes().observer.load(std::memory_order_relaxed) != nullptr; }

void ReportOutcome(CeCallOutcome& outcome, const void* returnAddress) {
    outcome.error = GetLastError();
    outcome.caller = ce::kernel::ModuleOfAddress(returnAddress);
    Outcomes().Report(static_cast<const CeCallOutcome*>(&outcome));
    SetLastError(outcome.error);
}

} // namespace ce::observe
