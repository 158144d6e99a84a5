// A reference on the module itself, for a thread that must outlive the
// module's last lock.
#include "server/module_state.h"

bool HoldModule(HMODULE* module) {
    *module = NULL;
    // Code linked into the program itself (no entry point ran, or it ran
    // for the program's own handle) stays as long as the process.
    if (!moduleInstance || moduleInstance == GetModuleHandleW(NULL)) return true;
    WCHAR path[MAX_PATH + 1];
    const DWORD length = GetModuleFileNameW(moduleInstance, path, MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH) return false;
    *module = LoadLibraryW(path);
    return *module != nullptr;
}
