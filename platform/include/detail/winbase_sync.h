// Synchronisation: interlocked operations on 32-bit words and critical
// sections.
#pragma once

#include "../windef.h"

// Each is one atomic read-modify-write with full ordering; the result is the
// word's new value (Increment, Decrement) or its value before the call
// (Exchange, CompareExchange).
EXTERN_C LONG WINAPI InterlockedIncrement(LONG volatile* lpAddend);
EXTERN_C LONG WINAPI InterlockedDecrement(LONG volatile* lpAddend);
EXTERN_C LONG WINAPI InterlockedExchange(LONG volatile* Target, LONG Value);
EXTERN_C LONG WINAPI InterlockedCompareExchange(LONG volatile* Destination, LONG Exchange, LONG Comparand);

// A lock that its owner may enter again; each enter is matched by a leave.
typedef struct _CRITICAL_SECTION {
    void* LockObject;
} CRITICAL_SECTION, *LPCRITICAL_SECTION;

EXTERN_C void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
EXTERN_C void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
EXTERN_C void WINAPI EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
EXTERN_C void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
