// Module-wide state.
#pragma once

#include <windows.h>

// The module's own instance handle, stored by the entry point.
extern HINSTANCE moduleInstance;

// Live row objects plus outstanding server locks; changed only through
// InterlockedIncrement and InterlockedDecrement.
extern LONG moduleLockCount;

// One more load reference on the module, to be given back with FreeLibrary
// (or FreeLibraryAndExitThread); null when the module cannot be found.
HMODULE HoldModule();
