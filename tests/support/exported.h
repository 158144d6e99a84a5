// A module's exported function, typed.
#pragma once

#include <windows.h>

namespace qtp::test {

template <class Function>
Function Exported(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

} // namespace qtp::test
