// Values: types and bytes kept exactly, strings read back terminated, the
// default value, replacing and deleting.
#include "platform/registry/registry_fixture.h"

namespace registry_test {
namespace {

using RegistryValues = MemoryRegistry;

TEST_F(RegistryValues, TypeAndBytesComeBackAsSet) {
    HKEY key = MakeKey(HKEY_CLASSES_ROOT, u"CLSID\\{00000000-0000-0000-0000-000000000001}");
    struct Case {
        const char* what;
        DWORD type;
        std::vector<BYTE> data;
    };
    const Case cases[] = {
        {"REG_SZ with its null, 22 bytes", REG_SZ, Bytes(u"QTP_Plugin")},
        {"REG_SZ empty", REG_SZ, Bytes(u"")},
        {"REG_SZ of no bytes", REG_SZ, {}},
        {"REG_EXPAND_SZ", REG_EXPAND_SZ, Bytes(u"%HOME%\\x")},
        {"REG_MULTI_SZ", REG_MULTI_SZ, Bytes(std::u16string(u"a\0b\0", 4))},
        {"REG_DWORD", REG_DWORD, {0x78, 0x56, 0x34, 0x12}},
        {"REG_DWORD of two bytes", REG_DWORD, {1, 2}},
        {"REG_BINARY with zeros", REG_BINARY, {0, 1, 0, 0xFF, 0}},
        {"REG_QWORD", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"REG_NONE", REG_NONE, {9}},
        {"unknown type", 0x12345, {7, 7}},
        {"REG_SZ of odd length", REG_SZ, {u'a', 0, u'b'}},
        {"REG_BINARY ending in a non-null unit", REG_BINARY, {u'a', 0, u'b', 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(SetValue(key, u"v", c.type, c.data), ERROR_SUCCESS);
        ReadValue read = GetValue(key, u"v");
        EXPECT_EQ(read.status, ERROR_SUCCESS);
        EXPECT_EQ(read.type, c.type);
        EXPECT_EQ(read.data, c.data);
    }
    EXPECT_EQ(Bytes(u"QTP_Plugin").size(), 22u);
    RegCloseKey(key);
}

TEST_F(RegistryValues, StringSetWithoutItsNullIsReadWithOne) {
    HKEY key = MakeKey(HKEY_CURRENT_USER, u"Software\\Strings");
    for (DWORD type : {REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ}) {
        SCOPED_TRACE(type);
        ASSERT_EQ(SetValue(key, u"s", type, Bytes(u"abc", false)), ERROR_SUCCESS);
        ReadValue read = GetValue(key, u"s");
        EXPECT_EQ(read.data, Bytes(u"abc"));

        // Exactly the bytes as set is not enough room.
        std::vector<BYTE> buffer(6, 0xAA);
        DWORD size = 6;
        EXPECT_EQ(RegQueryValueExW(key, u"s", nullptr, nullptr, buffer.data(), &size), ERROR_MORE_DATA);
        EXPECT_EQ(size, 8u);
        EXPECT_EQ(buffer, std::vector<BYTE>(6, 0xAA));

        WCHAR name[4];
        DWORD length = 4;
        std::vector<BYTE> data(16, 0xAA);
        size = 16;
        ASSERT_EQ(RegEnumValueW(key, 0, name, &length, nullptr, nullptr, data.data(), &size), ERROR_SUCCESS);
        EXPECT_EQ(size, 8u);
        EXPECT_EQ(std::vector<BYTE>(data.begin(), data.begin() + 8), Bytes(u"abc"));
    }
    RegCloseKey(key);
}

TEST_F(RegistryValues, SettingAgainReplacesTypeAndDataAndKeepsNameAndPlace) {
    HKEY key = MakeKey(HKEY_CURRENT_USER, u"Software\\Replace");
    ASSERT_EQ(SetValue(key, u"First", REG_SZ, Bytes(u"a long string value")), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(key, u"Second", 2), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(key, u"FIRST", 1), ERROR_SUCCESS);

    ReadValue read = GetValue(key, u"first");
    EXPECT_EQ(read.type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(read.data, (std::vector<BYTE>{1, 0, 0, 0}));
    WCHAR name[16];
    DWORD length = 16;
    ASSERT_EQ(RegEnumValueW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(name, length), u"First");
    RegCloseKey(key);
}

TEST_F(RegistryValues, NullAndEmptyNameAreTheDefaultValue) {
    HKEY key = MakeKey(HKEY_CLASSES_ROOT, u"CLSID\\{x}\\InprocServer32");
    EXPECT_EQ(GetValue(key, nullptr).status, ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(SetValue(key, nullptr, REG_SZ, Bytes(u"/opt/m.dll")), ERROR_SUCCESS);
    EXPECT_EQ(GetValue(key, u"").data, Bytes(u"/opt/m.dll"));
    ASSERT_EQ(SetValue(key, u"", REG_SZ, Bytes(u"/opt/n.dll")), ERROR_SUCCESS);
    EXPECT_EQ(GetValue(key, nullptr).data, Bytes(u"/opt/n.dll"));
    EXPECT_EQ(RegDeleteValueW(key, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(GetValue(key, u"").status, ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST_F(RegistryValues, DeleteValue) {
    HKEY key = MakeKey(HKEY_CURRENT_USER, u"Software\\DeleteValue");
    ASSERT_EQ(SetDword(key, u"Gone", 1), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(key, u"Kept", 2), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(key, u"GONE"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(key, u"Gone"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetValue(key, u"Gone").status, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetValue(key, u"Kept").status, ERROR_SUCCESS);
    // A size query of the value that has gone answers 0; a read into a
    // buffer leaves the count alone.
    DWORD count = 7;
    EXPECT_EQ(RegQueryValueExW(key, u"Gone", nullptr, nullptr, nullptr, &count), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(count, 0u);
    BYTE buffer[8];
    count = 8;
    EXPECT_EQ(RegQueryValueExW(key, u"Gone", nullptr, nullptr, buffer, &count), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(count, 8u);
    RegCloseKey(key);
}

TEST_F(RegistryValues, BadArguments) {
    HKEY key = MakeKey(HKEY_CURRENT_USER, u"Software\\Arguments");
    ASSERT_EQ(SetDword(key, u"n", 5), ERROR_SUCCESS);
    DWORD reserved = 0, size = 4, type = 0xDEAD;
    BYTE data[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    EXPECT_EQ(RegSetValueExW(key, u"x", 0, REG_BINARY, nullptr, 4), ERROR_NOACCESS);
    EXPECT_EQ(GetValue(key, u"x").status, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegQueryValueExW(key, u"n", &reserved, &type, data, &size), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueExW(key, u"n", nullptr, &type, data, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(type, 0xDEADu);
    EXPECT_EQ(data[0], 0xAA);
    const char16_t lone[] = {0xDC00, 0};
    EXPECT_EQ(SetDword(key, lone, 1), ERROR_INVALID_PARAMETER);

    // No data and no size is an empty value; no size pointer asks only the type.
    EXPECT_EQ(RegSetValueExW(key, u"none", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
    EXPECT_EQ(GetValue(key, u"none").data, std::vector<BYTE>());
    EXPECT_EQ(RegQueryValueExW(key, u"n", nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    RegCloseKey(key);
}

TEST_F(RegistryValues, ValueNamesAreNotPathsAndLargeDataSurvives) {
    HKEY key = MakeKey(HKEY_CURRENT_USER, u"Software\\Large");
    std::vector<BYTE> large(1 << 20);
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<BYTE>(i * 7 + (i >> 12));
    ASSERT_EQ(SetValue(key, u"a\\b", REG_BINARY, large), ERROR_SUCCESS);
    EXPECT_EQ(GetValue(key, u"A\\B").data, large);
    HKEY sub = nullptr;
    EXPECT_EQ(RegOpenKeyExW(key, u"a", 0, KEY_READ, &sub), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

} // namespace
} // namespace registry_test
