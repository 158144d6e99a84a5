// Colour schemes for tests: scheme files written into a temporary directory
// and named in a fresh registry, as the phone names its current scheme
// (HKEY_CURRENT_USER\ControlPanel\Home, "ColorScheme" or "Scheme"). On the
// platform stand-in the registry is a new in-memory one; on Windows the key
// is removed first (the tests that write it take one lock, since the Wine
// prefix's registry is shared).
#pragma once

#include <windows.h>
#ifndef _WIN32
#include <ceplatform/com.h>
#include <ceplatform/registry.h>
#endif

#include <gtest/gtest.h>

#include "support/wtext.h"

#include <cstdlib>
#include <fstream>
#include <string>

#include "support/scheme_text.h"
#include "support/temp_dir.h"
#include "support/wide_text.h"

namespace qtp::test {

// Every test ends with as many live DOM objects as it began with, where the
// platform counts them (the stand-in does). COM is initialised on the test's
// thread, as the host has it on its own: on Windows the DOM cannot be
// created without.
class SchemeFiles : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
#ifndef _WIN32
        objects_ = CeComObjectCount();
        setenv("CE_REGISTRY_PATH", ":memory:", 1);
#endif
        FreshRegistry();
    }
    void TearDown() override {
#ifndef _WIN32
        EXPECT_EQ(CeComObjectCount(), objects_) << "DOM objects leaked";
#endif
        CoUninitialize();
    }

    // An empty registry again, for the next case of a table.
    void FreshRegistry() {
#ifdef _WIN32
        const LONG removed = RegDeleteTreeW(HKEY_CURRENT_USER, TEXT("ControlPanel\\Home"));
        ASSERT_TRUE(removed == ERROR_SUCCESS || removed == ERROR_FILE_NOT_FOUND) << removed;
#else
        ASSERT_EQ(CeRegistryReopen(), ERROR_SUCCESS);
#endif
    }

    // Writes text to a file of the temporary directory; answers its path.
    std::string WriteFile(const std::string& name, const std::string& text) {
        const std::string path = dir_.path() + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Sets HKCU\ControlPanel\Home\<value> to the raw bytes given.
    void SetHomeValue(const WCHAR* value, DWORD type, const void* data, DWORD bytes) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, TEXT("ControlPanel\\Home"), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(key, value, 0, type, static_cast<const BYTE*>(data), bytes), ERROR_SUCCESS);
        RegCloseKey(key);
    }

    // Names path as a REG_SZ text under value.
    void NameFile(const WCHAR* value, const std::string& path) {
        const WText text = Wide(path);
        SetHomeValue(value, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
    }

    // A colour-scheme file named by "ColorScheme": the usual current scheme.
    void UseColorScheme(const SchemeColors& colors, const std::string& name = "scheme.xml") {
        NameFile(TEXT("ColorScheme"), WriteFile(name, SchemeText("colorscheme", colors)));
    }

    const std::string& Dir() const { return dir_.path(); }

private:
    UINT objects_ = 0;
    TempDir dir_;
};

} // namespace qtp::test
