// A reference on the module itself, for a thread that must outlive the
// module's last lock.
#include "server/module_state.h"

HMODULE HoldModule() {
    WCHAR path[MAX_PATH + 1];
    const DWORD length = GetModuleFileNameW(moduleInstance, path, MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH) return NULL;
    return LoadLibraryW(path);
}
