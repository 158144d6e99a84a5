// Values: types and bytes kept exactly, strings read back terminated, the
// default value, replacing and deleting.
#include "platform/registry/registry_fixture.h"
#include "support/on_wine.h"
#include "support/wtext.h"

namespace registry_test {
namespace {

using RegistryValues = FreshRegistry;

// All cases set the same value "v" in turn, so each also checks that nothing of the previous type
// or of longer previous data is left behind.
TEST_F(RegistryValues, TypeAndBytesComeBackAsSet) {
    HKEY key = MakeKey(HKEY_CLASSES_ROOT, TEXT("CLSID\\{00000000-0000-0000-0000-000000000001}"));
    struct Case {
        const char* what;
        DWORD type;
        std::vector<BYTE> data;
    };
    // The string cases come back unchanged because they end in a null unit, have no bytes at all,
    // or have an odd length. A string of whole units without its null would grow by a terminator,
    // as the next test shows. The REG_MULTI_SZ text is given its length of 4 because it holds
    // nulls; Bytes then adds the closing one, which makes 10 bytes. The last case ends in "b"
    // without a null, but its type is binary, so nothing may be added.
    const Case cases[] = {
        {"REG_SZ with its null, 22 bytes", REG_SZ, Bytes(TEXT("QTP_Plugin"))},
        {"REG_SZ empty", REG_SZ, Bytes(TEXT(""))},
        {"REG_SZ of no bytes", REG_SZ, {}},
        {"REG_EXPAND_SZ", REG_EXPAND_SZ, Bytes(TEXT("%HOME%\\x"))},
        {"REG_MULTI_SZ", REG_MULTI_SZ, Bytes(WText(TEXT("a\0b\0"), 4))},
        {"REG_DWORD", REG_DWORD, {0x78, 0x56, 0x34, 0x12}},
        {"REG_DWORD of two bytes", REG_DWORD, {1, 2}},
        {"REG_BINARY with zeros", REG_BINARY, {0, 1, 0, 0xFF, 0}},
        {"REG_QWORD", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"REG_NONE", REG_NONE, {9}},
        {"unknown type", 0x12345, {7, 7}},
        {"REG_SZ of odd length", REG_SZ, {TEXT('a'), 0, TEXT('b')}},
        {"REG_BINARY ending in a non-null unit", REG_BINARY, {TEXT('a'), 0, TEXT('b'), 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(SetValue(key, TEXT("v"), c.type, c.data), ERROR_SUCCESS);
        ReadValue read = GetValue(key, TEXT("v"));
        EXPECT_EQ(read.status, ERROR_SUCCESS);
        EXPECT_EQ(read.type, c.type);
        EXPECT_EQ(read.data, c.data);
    }
    // Ten letters and the null are 11 units of two bytes, which keeps the first case's label true.
    EXPECT_EQ(Bytes(TEXT("QTP_Plugin")).size(), 22u);
    RegCloseKey(key);
}

// As recorded (tests/vectors/registry.json, "short_nonul"): the Wine of this
// build answers with the six bytes as set instead.
TEST_F(RegistryValues, StringSetWithoutItsNullIsReadWithOne) {
    if (qtp::test::kOnWine) GTEST_SKIP() << "the recorded answer, which this Wine no longer gives";
    HKEY key = MakeKey(HKEY_CURRENT_USER, TEXT("Software\\Strings"));
    for (DWORD type : {REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ}) {
        SCOPED_TRACE(type);
        ASSERT_EQ(SetValue(key, TEXT("s"), type, Bytes(TEXT("abc"), false)), ERROR_SUCCESS);
        // GetValue sizes its buffer from the first query, so that query must already count the
        // added null: 8 bytes for the 6 that were set.
        ReadValue read = GetValue(key, TEXT("s"));
        EXPECT_EQ(read.data, Bytes(TEXT("abc")));

        // Exactly the bytes as set is not enough room.
        std::vector<BYTE> buffer(6, 0xAA);
        DWORD size = 6;
        EXPECT_EQ(RegQueryValueExW(key, TEXT("s"), nullptr, nullptr, buffer.data(), &size), ERROR_MORE_DATA);
        EXPECT_EQ(size, 8u);
        // A refused read reports the size it needs but copies nothing, not even the part that
        // would fit.
        EXPECT_EQ(buffer, std::vector<BYTE>(6, 0xAA));

        WCHAR name[4];
        DWORD length = 4;
        std::vector<BYTE> data(16, 0xAA);
        size = 16;
        // Enumeration must add the null as well. Index 0 is right in every round, since each type
        // replaces the one value "s".
        ASSERT_EQ(RegEnumValueW(key, 0, name, &length, nullptr, nullptr, data.data(), &size), ERROR_SUCCESS);
        EXPECT_EQ(size, 8u);
        EXPECT_EQ(std::vector<BYTE>(data.begin(), data.begin() + 8), Bytes(TEXT("abc")));
    }
    RegCloseKey(key);
}

TEST_F(RegistryValues, SettingAgainReplacesTypeAndDataAndKeepsNameAndPlace) {
    HKEY key = MakeKey(HKEY_CURRENT_USER, TEXT("Software\\Replace"));
    ASSERT_EQ(SetValue(key, TEXT("First"), REG_SZ, Bytes(TEXT("a long string value"))), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(key, TEXT("Second"), 2), ERROR_SUCCESS);
    // Names match without regard to case, so this replaces "First" and adds no third value. The
    // type changes from string to number, and four bytes take the place of the longer text.
    ASSERT_EQ(SetDword(key, TEXT("FIRST"), 1), ERROR_SUCCESS);

    ReadValue read = GetValue(key, TEXT("first"));
    EXPECT_EQ(read.type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(read.data, (std::vector<BYTE>{1, 0, 0, 0}));
    WCHAR name[16];
    DWORD length = 16;
    // Index 0 still gives the first spelling, so replacing changed neither the name nor the order.
    // The length goes in as 16 units of room and comes back as 5, without the terminator.
    ASSERT_EQ(RegEnumValueW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(WText(name, length), TEXT("First"));
    RegCloseKey(key);
}

// Each write through one form of the name is read through the other, so null and "" must reach one
// and the same value. The delete through null is likewise checked through "".
TEST_F(RegistryValues, NullAndEmptyNameAreTheDefaultValue) {
    HKEY key = MakeKey(HKEY_CLASSES_ROOT, TEXT("CLSID\\{x}\\InprocServer32"));
    EXPECT_EQ(GetValue(key, nullptr).status, ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(SetValue(key, nullptr, REG_SZ, Bytes(TEXT("/opt/m.dll"))), ERROR_SUCCESS);
    EXPECT_EQ(GetValue(key, TEXT("")).data, Bytes(TEXT("/opt/m.dll")));
    ASSERT_EQ(SetValue(key, TEXT(""), REG_SZ, Bytes(TEXT("/opt/n.dll"))), ERROR_SUCCESS);
    EXPECT_EQ(GetValue(key, nullptr).data, Bytes(TEXT("/opt/n.dll")));
    EXPECT_EQ(RegDeleteValueW(key, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(GetValue(key, TEXT("")).status, ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST_F(RegistryValues, DeleteValue) {
    HKEY key = MakeKey(HKEY_CURRENT_USER, TEXT("Software\\DeleteValue"));
    ASSERT_EQ(SetDword(key, TEXT("Gone"), 1), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(key, TEXT("Kept"), 2), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(key, TEXT("GONE")), ERROR_SUCCESS);
    // The first delete, spelled in capitals, has already removed the value, so a second one
    // reports it missing.
    EXPECT_EQ(RegDeleteValueW(key, TEXT("Gone")), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetValue(key, TEXT("Gone")).status, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetValue(key, TEXT("Kept")).status, ERROR_SUCCESS);
    // A size query of the value that has gone answers 0; a read into a
    // buffer leaves the count alone.
    DWORD count = 7;
    EXPECT_EQ(RegQueryValueExW(key, TEXT("Gone"), nullptr, nullptr, nullptr, &count), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(count, 0u);
    BYTE buffer[8];
    count = 8;
    EXPECT_EQ(RegQueryValueExW(key, TEXT("Gone"), nullptr, nullptr, buffer, &count), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(count, 8u);
    RegCloseKey(key);
}

TEST_F(RegistryValues, BadArguments) {
    HKEY key = MakeKey(HKEY_CURRENT_USER, TEXT("Software\\Arguments"));
    ASSERT_EQ(SetDword(key, TEXT("n"), 5), ERROR_SUCCESS);
    // The type and the data start with marker contents, so that a refused call which writes to
    // them shows up below.
    DWORD reserved = 0, size = 4, type = 0xDEAD;
    BYTE data[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    // Null data with a length of 4 is refused, and the read after it checks that no empty value
    // "x" was created on the way.
    EXPECT_EQ(RegSetValueExW(key, TEXT("x"), 0, REG_BINARY, nullptr, 4), ERROR_NOACCESS);
    EXPECT_EQ(GetValue(key, TEXT("x")).status, ERROR_FILE_NOT_FOUND);
    // The reserved pointer must be null, even when it points to 0.
    EXPECT_EQ(RegQueryValueExW(key, TEXT("n"), &reserved, &type, data, &size), ERROR_INVALID_PARAMETER);
    // A buffer without a size is refused, because the call could not know how much fits.
    EXPECT_EQ(RegQueryValueExW(key, TEXT("n"), nullptr, &type, data, nullptr), ERROR_INVALID_PARAMETER);
    // Both refused queries were given the same type and data, so these two checks cover both.
    EXPECT_EQ(type, 0xDEADu);
    EXPECT_EQ(data[0], 0xAA);

    // No data and no size is an empty value; no size pointer asks only the type.
    EXPECT_EQ(RegSetValueExW(key, TEXT("none"), 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
    EXPECT_EQ(GetValue(key, TEXT("none")).data, std::vector<BYTE>());
    EXPECT_EQ(RegQueryValueExW(key, TEXT("n"), nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    RegCloseKey(key);
}

TEST_F(RegistryValues, ValueNamesAreNotPathsAndLargeDataSurvives) {
    HKEY key = MakeKey(HKEY_CURRENT_USER, TEXT("Software\\Large"));
    std::vector<BYTE> large(1 << 20);
    // The product i * 7 alone repeats every 256 bytes, so blocks of 4096 would look alike. Adding
    // i >> 12 raises each block by one: byte 0 is 0, byte 4096 is 1. Over the 1 MiB this gives 256
    // different blocks, so a lost, swapped or repeated one is noticed.
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<BYTE>(i * 7 + (i >> 12));
    ASSERT_EQ(SetValue(key, TEXT("a\\b"), REG_BINARY, large), ERROR_SUCCESS);
    EXPECT_EQ(GetValue(key, TEXT("A\\B")).data, large);
    HKEY sub = nullptr;
    // The backslash in the value's name must not have created a subkey "a".
    EXPECT_EQ(RegOpenKeyExW(key, TEXT("a"), 0, KEY_READ, &sub), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

} // namespace
} // namespace registry_test
