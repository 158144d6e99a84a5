/*
 * Replaces the program's array new and delete and reports each use to the log that the calling
 * thread opened last. Logs nest through previous_, so they must be destroyed in the reverse order
 * of their creation. With no log open, the operators only allocate and free.
 */
#include "module/toolkit/allocation_log.h"

#include <cstdlib>
#include <new>

namespace {

thread_local AllocationLog* active = nullptr;
thread_local bool noting = false; // the log's own bookkeeping is not logged

} // namespace

AllocationLog::AllocationLog() : previous_(active) { active = this; }

AllocationLog::~AllocationLog() { active = previous_; }

void AllocationLog::NoteAllocation(std::size_t bytes) {
    if (!active || noting) return;
    noting = true;
    active->sizes_.push_back(bytes);
    noting = false;
}

void AllocationLog::NoteRelease() {
    if (active && !noting) ++active->releases_;
}

// The program's array allocation operators: plain malloc and free, noted.
void* operator new[](std::size_t bytes) {
    // malloc may return null for zero bytes, which would be taken for lack of memory, so one byte
    // is requested; the log still notes 0.
    void* block = std::malloc(bytes ? bytes : 1);
    if (!block) throw std::bad_alloc();
    AllocationLog::NoteAllocation(bytes);
    return block;
}

void operator delete[](void* block) noexcept {
    if (block) AllocationLog::NoteRelease();
    std::free(block);
}

// Forwards to the unsized form, so a release is counted once whichever form the compiler calls.
void operator delete[](void* block, std::size_t) noexcept { operator delete[](block); }
