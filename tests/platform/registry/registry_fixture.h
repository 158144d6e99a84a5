// Shared set-up of the registry tests: a fresh, empty registry for each test, and small helpers around the Reg* calls.
#pragma once

#include "support/wtext.h"
#include <windows.h>
#ifndef _WIN32
#include <ceplatform/registry.h>
#endif

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace registry_test {

// Each test starts on an empty registry: on the stand-in a fresh in-memory
// one; under Wine the process's HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE and
// HKEY_CLASSES_ROOT are redirected (RegOverridePredefKey) to empty keys of
// the process's own, removed afterwards, so that tests running at once in
// one prefix neither see nor leave anything of each other's.
class FreshRegistry : public ::testing::Test {
protected:
#ifdef _WIN32
    void SetUp() override {
        scratch_ = TEXT("Software\\QtpRegistryTest\\P") + std::to_wstring(GetCurrentProcessId());
        RegDeleteTreeW(HKEY_CURRENT_USER, scratch_.c_str());
        HKEY keys[std::size(kRoots)] = {};
        for (std::size_t i = 0; i < std::size(kRoots); ++i) {
            std::wstring path = scratch_ + TEXT("\\R") + std::to_wstring(i);
            ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &keys[i],
                                      nullptr),
                      ERROR_SUCCESS);
        }
        for (std::size_t i = 0; i < std::size(kRoots); ++i) {
            ASSERT_EQ(RegOverridePredefKey(kRoots[i], keys[i]), ERROR_SUCCESS);
            RegCloseKey(keys[i]);
        }
    }
    void TearDown() override {
        for (HKEY root : kRoots) RegOverridePredefKey(root, nullptr);
        RegDeleteTreeW(HKEY_CURRENT_USER, scratch_.c_str());
    }

private:
    inline static const HKEY kRoots[] = {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT};
    std::wstring scratch_;
#else
    void SetUp() override {
        setenv("CE_REGISTRY_PATH", ":memory:", 1);
        ASSERT_EQ(CeRegistryReopen(), ERROR_SUCCESS);
    }
#endif
};

// Creates (or opens) a key; fails the test when that does not work.
inline HKEY MakeKey(HKEY parent, const WCHAR* path) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(parent, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS)
        << "creating a key";
    return key;
}

inline std::vector<BYTE> Bytes(const WText& text, bool withNull = true) {
    const BYTE* start = reinterpret_cast<const BYTE*>(text.c_str());
    return std::vector<BYTE>(start, start + (text.size() + (withNull ? 1 : 0)) * sizeof(WCHAR));
}

inline LONG SetValue(HKEY key, const WCHAR* name, DWORD type, const std::vector<BYTE>& data) {
    return RegSetValueExW(key, name, 0, type, data.data(), static_cast<DWORD>(data.size()));
}

inline LONG SetDword(HKEY key, const WCHAR* name, DWORD number) {
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
}

struct ReadValue {
    LONG status = ERROR_GEN_FAILURE;
    DWORD type = 0;
    std::vector<BYTE> data;
};

// Reads a whole value: a size query first, then the data.
inline ReadValue GetValue(HKEY key, const WCHAR* name) {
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
