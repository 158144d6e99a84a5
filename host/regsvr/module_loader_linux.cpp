/*
 * Loads through LoadLibraryW and turns a failure into words, and names the registry file for
 * messages. On success reason and error keep what the caller put there.
 */
#include "host/regsvr/module_loader.h"

#include <ceplatform/registry.h>

#include <dlfcn.h>

#include <vector>

HMODULE LoadModule(const WideText& path, std::string* reason, DWORD* error) {
    HMODULE module = LoadLibraryW(path.c_str());
    if (module) return module;
    *error = GetLastError();
    // The platform answers ERROR_BAD_EXE_FORMAT right after the dynamic
    // linker refused the file, so its message is this load's.
    const char* linker = *error == ERROR_BAD_EXE_FORMAT ? dlerror() : nullptr;
    switch (*error) {
    case ERROR_MOD_NOT_FOUND: *reason = "no such file"; break;
    case ERROR_DLL_INIT_FAILED: *reason = "its DllMain refused to be loaded"; break;
    // dlerror() may answer null, so a fixed text stands in.
    default: *reason = linker ? linker : "the loader refused it"; break;
    }
    return NULL;
}

std::string RegistryWritten() {
    DWORD length = CeRegistryFile(nullptr, 0);
    if (length == 0) return "no registry (CE_REGISTRY_PATH is not set and there is no home directory)";
    // The length leaves out the terminator, so the buffer has one more byte and the string is
    // built from the length alone.
    std::vector<char> file(length + 1);
    CeRegistryFile(file.data(), length + 1);
    std::string name(file.data(), length);
    return name == ":memory:" ? "the in-memory registry of this process (CE_REGISTRY_PATH=:memory:)"
                              : "the registry " + name;
}
