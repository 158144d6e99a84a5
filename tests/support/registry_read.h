// Reading back what the module wrote into the registry.
#pragma once

#include <windows.h>

#include <vector>

namespace qtp::test {

struct RegistryValue {
    LONG status = -1;        // of RegOpenKeyExW, else of RegQueryValueExW
    DWORD type = 0xDEAD;     // as RegQueryValueExW left it
    DWORD size = 0;          // the byte count it answered
    std::vector<BYTE> bytes; // the buffer, pre-filled with 0xAA, as it was left
};

// The default value of `key` under HKEY_CLASSES_ROOT, read into a buffer of
// `capacity` bytes.
inline RegistryValue ReadDefaultValue(LPCWSTR key, DWORD capacity = 1024) {
    RegistryValue value;
    HKEY opened = NULL;
    value.status = RegOpenKeyExW(HKEY_CLASSES_ROOT, key, 0, KEY_READ, &opened);
    if (value.status != ERROR_SUCCESS) return value;
    value.bytes.assign(capacity, 0xAA);
    value.size = capacity;
    value.status = RegQueryValueExW(opened, TEXT(""), nullptr, &value.type, value.bytes.data(), &value.size);
    RegCloseKey(opened);
    return value;
}

inline bool KeyExists(LPCWSTR key) {
    HKEY opened = NULL;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key, 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
    RegCloseKey(opened);
    return true;
}

// The bytes of a text with its terminating null, as REG_SZ data holds it.
inline std::vector<BYTE> TextBytes(const WCHAR* text, size_t units) {
    const BYTE* first = reinterpret_cast<const BYTE*>(text);
    return std::vector<BYTE>(first, first + (units + 1) * sizeof(WCHAR));
}

} // namespace qtp::test
