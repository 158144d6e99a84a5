// A window handle as a number and back, for tests that pass a window in a
// message's parameters or name a handle that no window has. Both builds
// compile it.
#pragma once

#include <windows.h>

#include <cstdint>

namespace qtp::test {

inline std::uintptr_t HandleValue(HWND window) {
#ifdef _WIN32
    return reinterpret_cast<std::uintptr_t>(window);
#else
    return window.value;
#endif
}

inline HWND WindowHandle(std::uintptr_t value) {
#ifdef _WIN32
    return reinterpret_cast<HWND>(value);
#else
    return HWND(static_cast<std::uint32_t>(value));
#endif
}

} // namespace qtp::test
