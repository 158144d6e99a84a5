#include <ceplatform/observer.h>

#include "kernel/modules.h"
#include "observe/outcome.h"

#include <atomic>

#include <mutex>

namespace {

struct Observation {
    std::recursive_mutex mutex;
    CeCallObserver observer = nullptr;
    void* context = nullptr;
};

// Never destroyed: threads may still report while the process exits.
Observation& TheObservation() {
    static Observation* observation = new Observation;
    return *observation;
}

} // namespace

EXTERN_C void WINAPI CeSetCallObserver(CeCallObserver observer, void* context) {
    Observation& o = TheObservation();
    std::lock_guard<std::recursive_mutex> hold(o.mutex);
    o.observer = observer;
    o.context = context;
}

EXTERN_C void WINAPI CeReportCall(CeObservedCall call, ULONG_PTR argument) {
    Observation& o = TheObservation();
    std::lock_guard<std::recursive_mutex> hold(o.mutex);
    if (o.observer) o.observer(call, argument, o.context);
}

namespace {

struct OutcomeObservation {
    std::recursive_mutex mutex;
    std::atomic<CeOutcomeObserver> observer{nullptr};
    void* context = nullptr;
};

OutcomeObservation& TheOutcomeObservation() {
    static OutcomeObservation* observation = new OutcomeObservation;
    return *observation;
}

} // namespace

EXTERN_C void WINAPI CeSetOutcomeObserver(CeOutcomeObserver observer, void* context) {
    OutcomeObservation& o = TheOutcomeObservation();
    std::lock_guard<std::recursive_mutex> hold(o.mutex);
    o.observer = observer;
    o.context = context;
}

namespace ce::observe {

bool OutcomesObserved() { return TheOutcomeObservation().observer.load(std::memory_order_relaxed) != nullptr; }

void ReportOutcome(CeCallOutcome& outcome, const void* returnAddress) {
    OutcomeObservation& o = TheOutcomeObservation();
    outcome.error = GetLastError();
    outcome.caller = ce::kernel::ModuleOfAddress(returnAddress);
    {
        std::lock_guard<std::recursive_mutex> hold(o.mutex);
        if (CeOutcomeObserver observer = o.observer) observer(&outcome, o.context);
    }
    SetLastError(outcome.error);
}

} // namespace ce::observe
