// Module-wide state.
#pragma once

#include <windows.h>

// The module's own instance handle, stored by the entry point.
extern HINSTANCE moduleInstance;

// Live row objects plus outstanding server locks; changed only through
// InterlockedIncrement and InterlockedDecrement.
extern LONG moduleLockCount;
