// Event objects: a signaled flag that SetEvent and ResetEvent change and
// that waits look at under the dispatcher lock.
#include "kernel/clock.h"
#include "kernel/objects.h"

namespace ce::kernel {

namespace {

// Every field is read and written under the dispatcher lock.
class EventObject : public KernelObject {
public:
    EventObject(bool manualReset, bool signaled) : manualReset_(manualReset), signaled_(signaled) {}

    bool IsSignaled() const override { return signaled_; }
    void Satisfy() override {
        if (!manualReset_) signaled_ = false;
    }
    void Set(bool signaled) {
        signaled_ = signaled;
        if (signaled) WakeWaiters();
    }

private:
    const bool manualReset_;
    bool signaled_;
};

BOOL SetState(HANDLE handle, bool signaled) {
    std::shared_ptr<EventObject> event = ReferenceObjectAs<EventObject>(handle);
    if (!event) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> hold(DispatcherLock());
    event->Set(signaled);
    return TRUE;
}

} // namespace

} // namespace ce::kernel

using namespace ce::kernel;

EXTERN_C HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                                    LPCWSTR lpName) {
    if (lpName) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return NULL;
    }
    return InsertObject(std::make_shared<EventObject>(bManualReset != FALSE, bInitialState != FALSE));
}

EXTERN_C BOOL WINAPI SetEvent(HANDLE hEvent) { return SetState(hEvent, true); }

EXTERN_C BOOL WINAPI ResetEvent(HANDLE hEvent) { return SetState(hEvent, false); }
