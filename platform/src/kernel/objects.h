// The kernel object table: HANDLE values for threads and any other object a
// service hands out as a HANDLE, closed by CloseHandle and waited on by
// WaitForSingleObject.
#pragma once

#include <windows.h>

#include <memory>

namespace ce::kernel {

class KernelObject {
public:
    virtual ~KernelObject() = default;
    // Whether a wait on the object is satisfied. Called with the dispatcher
    // lock held; an object changes what this answers only under that lock,
    // and then calls WakeWaiters.
    virtual bool IsSignaled() const = 0;
    // A wait on the object has been satisfied: an object that a wait takes
    // (an auto-reset event) goes back to non-signaled. Called with the
    // dispatcher lock held.
    virtual void Satisfy() {}
};

// Enters the object under a new handle value.
HANDLE InsertObject(std::shared_ptr<KernelObject> object);

// The object behind a handle, kept alive for the caller even if the handle is
// closed meanwhile; null for a handle that is not open.
std::shared_ptr<KernelObject> ReferenceObject(HANDLE handle);

template <class T>
std::shared_ptr<T> ReferenceObjectAs(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(ReferenceObject(handle));
}

} // namespace ce::kernel
