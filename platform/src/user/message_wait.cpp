// Waiting for kernel objects and for the calling thread's messages at once.
// The thread sleeps on its queue's descriptors; one of its objects that
// becomes signaled wakes it through the dispatcher's wakers.
#include "kernel/clock.h"
#include "kernel/emulated_time.h"
#include "kernel/objects.h"
#include "user/current_queue.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace {

using namespace ce::kernel;

// Registers the thread's waker for as long as one wait lasts.
class WakerRegistration {
public:
    explicit WakerRegistration(const Waker* waker) : waker_(waker) {
        std::lock_guard<std::mutex> hold(DispatcherLock());
        AddWaker(waker_);
    }
    ~WakerRegistration() {
        std::lock_guard<std::mutex> hold(DispatcherLock());
        RemoveWaker(waker_);
    }

private:
    const Waker* waker_;
};

DWORD Failed(DWORD error) {
    SetLastError(error);
    return WAIT_FAILED;
}

} // namespace

EXTERN_C DWORD WINAPI MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles, BOOL fWaitAll,
                                                DWORD dwMilliseconds, DWORD dwWakeMask) {
    if (fWaitAll || nCount >= MAXIMUM_WAIT_OBJECTS || (nCount > 0 && !pHandles)) return Failed(ERROR_INVALID_PARAMETER);
    std::vector<std::shared_ptr<KernelObject>> objects;
    for (DWORD i = 0; i < nCount; ++i) {
        objects.push_back(ReferenceObject(pHandles[i]));
        if (!objects.back()) return Failed(ERROR_INVALID_HANDLE);
    }
    std::shared_ptr<ce::user::ThreadQueue> queue = ce::user::CurrentQueue();
    const std::function<bool()> anySignaled = [&objects] {
        return std::any_of(objects.begin(), objects.end(), [](const auto& o) { return o->IsSignaled(); });
    };
    const Waker waker{anySignaled, [q = queue.get()] { q->Wake(); }};
    // Registered before the first look, so that a change after it wakes the
    // queue's wait below.
    WakerRegistration registration(&waker);
    std::optional<PlatformTime> deadline;
    {
        std::lock_guard<std::mutex> hold(DispatcherLock());
        deadline = DeadlineAfter(PlatformNow(), dwMilliseconds);
    }
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(DispatcherLock());
            for (DWORD i = 0; i < nCount; ++i) {
                if (!objects[i]->IsSignaled()) continue;
                objects[i]->Satisfy();
                return WAIT_OBJECT_0 + i;
            }
        }
        if (queue->HasInput(dwWakeMask)) return WAIT_OBJECT_0 + nCount;
        if (deadline && emulated::Active()) {
            // On emulated time the clock knows the deadline and wakes the
            // queue's wait there.
            {
                std::lock_guard<std::mutex> hold(DispatcherLock());
                if (PlatformNow() >= *deadline) return WAIT_TIMEOUT;
            }
            queue->WaitForClock(*deadline);
            continue;
        }
        int waitMilliseconds = -1;
        if (deadline) {
            std::lock_guard<std::mutex> hold(DispatcherLock());
            auto left = RealTimeUntil(*deadline);
            if (left == RealClock::duration::zero()) return WAIT_TIMEOUT;
            // Rounded up, so the wait never ends just short of the deadline;
            // a change of the clock's scale wakes it early.
            auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
            waitMilliseconds = static_cast<int>(std::min<decltype(ms)>(ms, 1000));
        }
        queue->WaitFor(waitMilliseconds);
    }
}
