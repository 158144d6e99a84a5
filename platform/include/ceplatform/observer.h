// Observation of platform calls, for tests.
//
// A test installs one observer; every call to the functions listed below
// then reports itself to it, on the calling thread, before the call does its
// work. The observer may call platform functions itself (a report made
// inside the observer reaches it again). CeSetCallObserver waits until no
// report is under way, so that once it returns the old observer is never
// called again.
#pragma once

#include "../windef.h"

typedef enum CeObservedCall {
    CeCallFindWindow,           // argument 0
    CeCallSleep,                // argument: the milliseconds asked for
    CeCallCreateThread,         // argument 0
    CeCallSetForegroundWindow,  // argument: the window's handle value
    CeCallPostMessage,          // argument: the message
    CeCallSendMessage,          // argument: the message
    CeCallSystemParametersInfo, // argument: the action
    CeCallShellExecute,         // argument 0
} CeObservedCall;

typedef void (*CeCallObserver)(CeObservedCall call, ULONG_PTR argument, void* context);

// A null observer ends the observation.
EXTERN_C void WINAPI CeSetCallObserver(CeCallObserver observer, void* context);

// Reports a call; the platform's functions call it.
EXTERN_C void WINAPI CeReportCall(CeObservedCall call, ULONG_PTR argument);
