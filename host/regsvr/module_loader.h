// Loading a module by its path with the system loader's own reason when it
// cannot be loaded, and where registering writes: the parts of registration
// that differ by system (module_loader_linux.cpp, module_loader_windows.cpp).
#pragma once

#include <windows.h>

#include "host/common/text.h"

#include <string>

// LoadLibraryW of `path`; when it fails, `reason` is what the loader said
// (the dynamic linker's message, or the system's text for the error) and
// `error` the Win32 error.
HMODULE LoadModule(const WideText& path, std::string* reason, DWORD* error);

// The registry that a registration writes, for messages.
std::string RegistryWritten();
