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

// What a call answered, for a host that shows the calls a module makes.
// FindWindowW, PostMessageW, SendMessageW and ShellExecuteExW report it after
// their work, on the calling thread, with the module whose code called them;
// the last error is left as the call set it.
typedef struct CeCallOutcome {
    CeObservedCall call; // CeCallFindWindow, CeCallPostMessage, CeCallSendMessage or CeCallShellExecute
    HMODULE caller;      // the loaded module (or the program) whose code the call returns to: a call
                         // made as a tail call names the caller's caller; NULL for other libraries
    HWND window;         // FindWindowW: the window found, or NULL; PostMessageW, SendMessageW: the window addressed
    UINT message;        // PostMessageW, SendMessageW
    WPARAM wParam;
    LPARAM lParam;
    LPCWSTR className;  // FindWindowW: the class asked for (NULL for none or an atom)
    LPCWSTR windowName; // FindWindowW: the title asked for, or NULL
    LPCWSTR verb;       // ShellExecuteExW: the verb, or NULL
    LPCWSTR file;       // ShellExecuteExW: the file or shell name
    LRESULT result;     // PostMessageW, ShellExecuteExW: the BOOL; SendMessageW: the answer
    DWORD error;        // the last error after the call
} CeCallOutcome;

typedef void (*CeOutcomeObserver)(const CeCallOutcome* outcome, void* context);

// One observer of outcomes per process; a null observer ends the
// observation. As for CeSetCallObserver, once it returns the old observer is
// never called again.
EXTERN_C void WINAPI CeSetOutcomeObserver(CeOutcomeObserver observer, void* context);
