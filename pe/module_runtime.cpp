// What the module needs of a run-time in its PE builds, which link no C++
// run-time: the allocation operators on the C heap and the entry point that
// the loader calls. Nothing here runs before DllMain: the module has no
// static constructors, no thread-local data and no exceptions.
#include <windows.h>
#include <stdlib.h>

#include <new>

namespace {

void* Allocate(size_t size) { return malloc(size != 0 ? size : 1); }

// A throwing allocation that finds no memory: with no exceptions the
// process ends as the kernel's heap does, with STATUS_NO_MEMORY.
void* AllocateOrRaise(size_t size) {
    void* block = Allocate(size);
    if (!block) RaiseException(STATUS_NO_MEMORY, EXCEPTION_NONCONTINUABLE, 0, NULL);
    return block;
}

} // namespace

// The tag of the non-throwing allocations: an empty constant, nothing to
// construct.
namespace std {
const nothrow_t nothrow{};
}

void* operator new(size_t size) { return AllocateOrRaise(size); }
void* operator new[](size_t size) { return AllocateOrRaise(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* block) noexcept { free(block); }
void operator delete[](void* block) noexcept { free(block); }
void operator delete(void* block, size_t) noexcept { free(block); }
void operator delete[](void* block, size_t) noexcept { free(block); }

EXTERN_C BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

// The loader's entry point (named in the link): the module's own DllMain.
EXTERN_C BOOL WINAPI ModuleEntry(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    return DllMain(instance, reason, reserved);
}
