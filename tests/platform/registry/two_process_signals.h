// What the two processes of the two-process registry test share: the names
// of the values and keys they write, and the wait for the other's signal.
#pragma once

#include <windows.h>

#include <chrono>
#include <string>
#include <thread>

namespace registry_test {

inline std::u16string Numbered(const char16_t* prefix, int i) {
    std::string digits = std::to_string(i);
    return prefix + std::u16string(digits.begin(), digits.end());
}

// Polls for the value `name` under `key` for up to a minute.
inline bool WaitFor(HKEY key, const char16_t* name) {
    for (int i = 0; i < 60000; ++i) {
        DWORD size = 0;
        if (RegQueryValueExW(key, name, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

} // namespace registry_test
