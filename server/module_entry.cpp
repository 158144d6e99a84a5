// The entry point that the loader calls: it stores the instance handle for
// every reason and does nothing else.
#include "server/module_state.h"

HINSTANCE moduleInstance = NULL;
LONG moduleLockCount = 0;
LONG moduleResetThreads = 0;

EXTERN_C BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    moduleInstance = instance;
    return TRUE;
}
