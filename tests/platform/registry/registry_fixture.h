// Shared set-up of the registry tests: a fresh, empty in-memory registry for
// each test, and small helpers around the Reg* calls.
#pragma once

#include <ceplatform/registry.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace registry_test {

class MemoryRegistry : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("CE_REGISTRY_PATH", ":memory:", 1);
        ASSERT_EQ(CeRegistryReopen(), ERROR_SUCCESS);
    }
};

// Creates (or opens) a key; fails the test when that does not work.
inline HKEY MakeKey(HKEY parent, const char16_t* path) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(parent, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS)
        << "creating a key";
    return key;
}

inline std::vector<BYTE> Bytes(const std::u16string& text, bool withNull = true) {
    const BYTE* start = reinterpret_cast<const BYTE*>(text.c_str());
    return std::vector<BYTE>(start, start + (text.size() + (withNull ? 1 : 0)) * sizeof(char16_t));
}

inline LONG SetValue(HKEY key, const char16_t* name, DWORD type, const std::vector<BYTE>& data) {
    return RegSetValueExW(key, name, 0, type, data.data(), static_cast<DWORD>(data.size()));
}

inline LONG SetDword(HKEY key, const char16_t* name, DWORD number) {
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
}

struct ReadValue {
    LONG status = ERROR_GEN_FAILURE;
    DWORD type = 0;
    std::vector<BYTE> data;
};

// Reads a whole value: a size query first, then the data.
inline ReadValue GetValue(HKEY key, const char16_t* name) {
    ReadValue out;
    DWORD size = 0;
    out.status = RegQueryValueExW(key, name, nullptr, &out.type, nullptr, &size);
    if (out.status != ERROR_SUCCESS) return out;
    out.data.resize(size);
    out.status = RegQueryValueExW(key, name, nullptr, &out.type, out.data.data(), &size);
    out.data.resize(size);
    return out;
}

} // namespace registry_test
