// Module-wide state.
#pragma once

#include <windows.h>

// The module's own instance handle, stored by the entry point.
extern HINSTANCE moduleInstance;

// Live row objects plus outstanding server locks; changed only through
// InterlockedIncrement and InterlockedDecrement.
extern LONG moduleLockCount;

// Indicator reset threads that have been started and not yet ended; each
// keeps the module. Changed only through InterlockedIncrement and
// InterlockedDecrement.
extern LONG moduleResetThreads;

// One more load reference on the module, into `module`, to be given back
// with FreeLibrary (or FreeLibraryAndExitThread). Null, with true, where the
// module's code is part of the program and needs no reference; false when
// the module cannot be found.
bool HoldModule(HMODULE* module);
