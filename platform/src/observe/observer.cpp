#include <ceplatform/observer.h>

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
