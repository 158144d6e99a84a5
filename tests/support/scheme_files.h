// Colour schemes for tests: scheme files written into a temporary directory
// and named in a fresh in-memory registry, as the phone names its current
// scheme (HKEY_CURRENT_USER\ControlPanel\Home, "ColorScheme" or "Scheme").
#pragma once

#include <ceplatform/com.h>
#include <ceplatform/registry.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "support/child_process.h"
#include "support/scheme_text.h"
#include "support/wide_text.h"

namespace qtp::test {

// Every test ends with as many live DOM objects as it began with.
class SchemeFiles : public testing::Test {
protected:
    void SetUp() override {
        objects_ = CeComObjectCount();
        setenv("CE_REGISTRY_PATH", ":memory:", 1);
        FreshRegistry();
    }
    void TearDown() override { EXPECT_EQ(CeComObjectCount(), objects_) << "DOM objects leaked"; }

    // An empty registry again, for the next case of a table.
    void FreshRegistry() { ASSERT_EQ(CeRegistryReopen(), ERROR_SUCCESS); }

    // Writes text to a file of the temporary directory; answers its path.
    std::string WriteFile(const std::string& name, const std::string& text) {
        const std::string path = dir_.path() + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Sets HKCU\ControlPanel\Home\<value> to the raw bytes given.
    void SetHomeValue(const char16_t* value, DWORD type, const void* data, DWORD bytes) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"ControlPanel\\Home", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(key, value, 0, type, static_cast<const BYTE*>(data), bytes), ERROR_SUCCESS);
        RegCloseKey(key);
    }

    // Names path as a REG_SZ text under value.
    void NameFile(const char16_t* value, const std::string& path) {
        const std::u16string text = Wide(path);
        SetHomeValue(value, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
    }

    // A colour-scheme file named by "ColorScheme": the usual current scheme.
    void UseColorScheme(const SchemeColors& colors, const std::string& name = "scheme.xml") {
        NameFile(u"ColorScheme", WriteFile(name, SchemeText("colorscheme", colors)));
    }

    const std::string& Dir() const { return dir_.path(); }

private:
    UINT objects_ = 0;
    TempDir dir_;
};

} // namespace qtp::test
