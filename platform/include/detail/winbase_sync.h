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

// Events. A manual-reset event stays signaled until ResetEvent; an
// auto-reset event lets one satisfied wait through and is then non-signaled
// again. Events are the process's own: a name is not offered, and an event
// asked for under one answers null with ERROR_NOT_SUPPORTED. The security
// attributes are not looked at.
EXTERN_C HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                                    LPCWSTR lpName);
EXTERN_C BOOL WINAPI SetEvent(HANDLE hEvent);
EXTERN_C BOOL WINAPI ResetEvent(HANDLE hEvent);
