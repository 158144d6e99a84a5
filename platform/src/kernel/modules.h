// Loaded modules, as other services need them.
#pragma once

#include <windows.h>

#include <ceplatform/resource_image.h>

namespace ce::kernel {

// The resources of a module (a null handle names the program). Null, with
// `error` set, when the handle names no loaded module (ERROR_MOD_NOT_FOUND)
// or the module carries no resources (ERROR_RESOURCE_DATA_NOT_FOUND). The
// image stays valid while the module stays loaded.
const CeResourceImage* ModuleResources(HMODULE module, DWORD& error);

// The loaded module, or the program, whose code holds `address`; NULL for
// any other shared object (the platform, the system's libraries).
HMODULE ModuleOfAddress(const void* address);

// Calls the entry point of every loaded module with DLL_THREAD_ATTACH or
// DLL_THREAD_DETACH on the calling thread, as the loader does when a thread
// that CreateThread started begins and ends.
void TellModulesOfThread(DWORD reason);

} // namespace ce::kernel
