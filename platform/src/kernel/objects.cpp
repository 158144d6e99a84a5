#include "kernel/objects.h"

#include "kernel/clock.h"

#include <unordered_map>

namespace ce::kernel {

namespace {

// Handle values are multiples of 4, as on the device, and are not given out
// again until the counter has gone round all 2^30 of them, so a stale handle
// does not silently name a newer object.
class ObjectTable {
public:
    HANDLE Insert(std::shared_ptr<KernelObject> object) {
        std::lock_guard<std::mutex> hold(lock_);
        do {
            next_ += 4;
        } while (next_ == 0 || objects_.count(next_));
        objects_.emplace(next_, std::move(object));
        return HANDLE(next_);
    }

    std::shared_ptr<KernelObject> Find(HANDLE handle) {
        std::lock_guard<std::mutex> hold(lock_);
        auto it = objects_.find(handle.value);
        return it == objects_.end() ? nullptr : it->second;
    }

    // The object leaves the table; it goes away when its last user drops it.
    std::shared_ptr<KernelObject> Remove(HANDLE handle) {
        std::lock_guard<std::mutex> hold(lock_);
        auto it = objects_.find(handle.value);
        if (it == objects_.end()) return nullptr;
        std::shared_ptr<KernelObject> object = std::move(it->second);
        objects_.erase(it);
        return object;
    }

private:
    std::mutex lock_;
    std::unordered_map<std::uint32_t, std::shared_ptr<KernelObject>> objects_;
    std::uint32_t next_ = 0;
};

// Never destroyed: threads still running at exit may close their handles.
ObjectTable& Objects() {
    static ObjectTable* table = new ObjectTable;
    return *table;
}

} // namespace

HANDLE InsertObject(std::shared_ptr<KernelObject> object) { return Objects().Insert(std::move(object)); }

std::shared_ptr<KernelObject> ReferenceObject(HANDLE handle) { return Objects().Find(handle); }

} // namespace ce::kernel

using namespace ce::kernel;

EXTERN_C BOOL WINAPI CloseHandle(HANDLE hObject) {
    if (!Objects().Remove(hObject)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

EXTERN_C DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
    std::shared_ptr<KernelObject> object = ReferenceObject(hHandle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    std::unique_lock<std::mutex> lock(DispatcherLock());
    bool signaled = WaitUntil(lock, DeadlineAfter(PlatformNow(), dwMilliseconds), [&] { return object->IsSignaled(); });
    if (!signaled) return WAIT_TIMEOUT;
    object->Satisfy();
    return WAIT_OBJECT_0;
}
