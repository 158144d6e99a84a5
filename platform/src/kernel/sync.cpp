// Interlocked operations and critical sections.
#include <windows.h>

#include <mutex>

EXTERN_C LONG WINAPI InterlockedIncrement(LONG volatile* lpAddend) {
    // The answer is the value after the addition: a count of 4 becomes 5 and 5 is returned.
    return __atomic_add_fetch(lpAddend, 1, __ATOMIC_SEQ_CST);
}

EXTERN_C LONG WINAPI InterlockedDecrement(LONG volatile* lpAddend) {
    return __atomic_sub_fetch(lpAddend, 1, __ATOMIC_SEQ_CST);
}

EXTERN_C LONG WINAPI InterlockedExchange(LONG volatile* Target, LONG Value) {
    return __atomic_exchange_n(Target, Value, __ATOMIC_SEQ_CST);
}

EXTERN_C LONG WINAPI InterlockedCompareExchange(LONG volatile* Destination, LONG Exchange, LONG Comparand) {
    LONG expected = Comparand;
    // A failed compare writes the value it found into expected, and a successful one leaves
    // Comparand there, so either way expected ends as the previous value. With 5 stored and
    // Comparand 3, 5 stays and is returned.
    __atomic_compare_exchange_n(Destination, &expected, Exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return expected;
}

namespace {

std::recursive_mutex* LockOf(LPCRITICAL_SECTION section) {
    return static_cast<std::recursive_mutex*>(section->LockObject);
}

} // namespace

EXTERN_C void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    // Recursive, so the owning thread can enter again without blocking itself; each entry needs
    // its own leave.
    lpCriticalSection->LockObject = new std::recursive_mutex;
}

EXTERN_C void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    // No thread may still hold the section here.
    delete LockOf(lpCriticalSection);
    lpCriticalSection->LockObject = nullptr;
}

EXTERN_C void WINAPI EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) { LockOf(lpCriticalSection)->lock(); }

EXTERN_C void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection) { LockOf(lpCriticalSection)->unlock(); }
