// What the processes of the multi-process registry tests share: the names
// of the values and keys they write, their data, and the wait for the
// other's signal.
#pragma once

#include <windows.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace registry_test {

inline std::u16string Numbered(const char16_t* prefix, int i) {
    std::string digits = std::to_string(i);
    return prefix + std::u16string(digits.begin(), digits.end());
}

// The data of the durability test's value i: from 4 bytes to about 9 KB, so
// that writes span one page or several, every DWORD of it i.
inline std::vector<BYTE> DurableData(DWORD i) {
    std::vector<BYTE> data(4 * (1 + (i * 7919) % 2300));
    for (std::size_t at = 0; at < data.size(); at += 4) {
        for (int b = 0; b < 4; ++b) data[at + b] = static_cast<BYTE>(i >> (8 * b));
    }
    return data;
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
