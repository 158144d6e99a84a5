// The sizes the registry takes: key names up to 255 units, trees 512 levels
// deep, value names up to 16,383 units and values up to 1 MB. One past each
// is refused, and nothing of the refused call is kept. Wine takes longer key
// names, deeper trees and larger values; the limits kept are the ones that
// "Registry Element Size Limits" documents, and those cases are not asked
// of Wine.
#include "platform/registry/registry_fixture.h"
#include "support/on_wine.h"
#include "support/wtext.h"

namespace registry_test {
namespace {

using RegistryLimits = FreshRegistry;

// count names "k" joined by backslashes.
WText Levels(size_t count) {
    WText path = TEXT("k");
    for (size_t i = 1; i < count; ++i) path += TEXT("\\k");
    return path;
}

LONG Create(HKEY parent, const WText& path, HKEY* out = nullptr) {
    HKEY key = HKEY(0x5555u);
    LONG status = RegCreateKeyExW(parent, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (out)
        *out = key;
    else if (status == ERROR_SUCCESS)
        RegCloseKey(key);
    else
        EXPECT_EQ(key, nullptr) << "a refused create hands out no handle";
    return status;
}

TEST_F(RegistryLimits, KeyNamesAndPathDepth) {
    struct Case {
        const char* what;
        WText path;
        LONG create; // and open afterwards: ERROR_SUCCESS or, when refused, the same answer
    };
    const Case cases[] = {
        {"a name of 255 units", WText(255, TEXT('n')), ERROR_SUCCESS},
        {"a name of 256 units", WText(256, TEXT('n')), ERROR_INVALID_PARAMETER},
        {"a long name deep in the path", TEXT("a\\b\\") + WText(256, TEXT('n')), ERROR_INVALID_PARAMETER},
        {"a name of a million units", WText(1000000, TEXT('n')), ERROR_INVALID_PARAMETER},
        {"512 levels below the root", Levels(512), ERROR_SUCCESS},
        {"513 levels", Levels(513), ERROR_BAD_PATHNAME},
        {"10,000 levels", Levels(10000), ERROR_BAD_PATHNAME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (qtp::test::kOnWine && c.create != ERROR_SUCCESS) continue;
        EXPECT_EQ(Create(HKEY_LOCAL_MACHINE, c.path), c.create);
        HKEY key = HKEY(0x5555u);
        LONG open = RegOpenKeyExW(HKEY_LOCAL_MACHINE, c.path.c_str(), 0, KEY_READ, &key);
        EXPECT_EQ(open, c.create);
        if (open == ERROR_SUCCESS) RegCloseKey(key);
    }
    HKEY first = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, TEXT("a"), 0, KEY_READ, &first), ERROR_FILE_NOT_FOUND)
        << "the keys before the long name were not made";
}

TEST_F(RegistryLimits, DepthCountsFromTheRootNotFromTheHandle) {
    if (qtp::test::kOnWine) GTEST_SKIP() << "Wine makes trees deeper than 512 levels";
    HKEY deep = nullptr;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, Levels(500), &deep), ERROR_SUCCESS);
    EXPECT_EQ(Create(deep, Levels(13)), ERROR_BAD_PATHNAME);
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(deep, TEXT("k"), 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND) << "no part of it was made";
    EXPECT_EQ(Create(deep, Levels(12)), ERROR_SUCCESS);
    RegCloseKey(deep);
}

TEST_F(RegistryLimits, ValueNamesAndData) {
    HKEY key = MakeKey(HKEY_CURRENT_USER, TEXT("Software\\Limits"));
    struct Case {
        const char* what;
        WText name;
        DWORD bytes;
        LONG set;
    };
    const Case cases[] = {
        {"a name of 16,383 units", WText(16383, TEXT('v')), 4, ERROR_SUCCESS},
        {"a name of 16,384 units", WText(16384, TEXT('w')), 4, ERROR_INVALID_PARAMETER},
        {"1 MB of data", TEXT("big"), 1024 * 1024, ERROR_SUCCESS},
        {"a byte more", TEXT("bigger"), 1024 * 1024 + 1, ERROR_NOT_ENOUGH_MEMORY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (qtp::test::kOnWine && c.set == ERROR_NOT_ENOUGH_MEMORY) continue;
        std::vector<BYTE> data(c.bytes, 0x5A);
        EXPECT_EQ(SetValue(key, c.name.c_str(), REG_BINARY, data), c.set);
        ReadValue read = GetValue(key, c.name.c_str());
        if (c.set == ERROR_SUCCESS) {
            EXPECT_EQ(read.status, ERROR_SUCCESS);
            EXPECT_EQ(read.data.size(), c.bytes);
        } else {
            EXPECT_NE(read.status, ERROR_SUCCESS) << "the refused value was kept";
        }
    }
    RegCloseKey(key);
}

} // namespace
} // namespace registry_test
