// Enumerating subkeys and values: order, buffer sizes and the end.
#include "platform/registry/registry_fixture.h"

#include <ctime>

namespace registry_test {
namespace {

using RegistryEnum = MemoryRegistry;

std::vector<std::u16string> AllSubkeys(HKEY key, LONG& end) {
    std::vector<std::u16string> names;
    for (DWORD i = 0;; ++i) {
        WCHAR name[64];
        DWORD length = 64;
        end = RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (end != ERROR_SUCCESS) return names;
        names.emplace_back(name, length);
    }
}

TEST_F(RegistryEnum, SubkeysComeInNameOrderWhateverTheCaseThenNoMoreItems) {
    HKEY base = MakeKey(HKEY_CURRENT_USER, u"Software\\Enum");
    for (const char16_t* name : {u"delta", u"Bravo", u"alpha", u"Charlie"}) RegCloseKey(MakeKey(base, name));
    RegCloseKey(MakeKey(base, u"alpha\\nested"));
    LONG end = ERROR_SUCCESS;
    EXPECT_EQ(AllSubkeys(base, end), (std::vector<std::u16string>{u"alpha", u"Bravo", u"Charlie", u"delta"}));
    EXPECT_EQ(end, ERROR_NO_MORE_ITEMS);
    WCHAR name[8];
    DWORD length = 8;
    EXPECT_EQ(RegEnumKeyExW(base, 0xFFFFFFFFu, name, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);

    HKEY empty = MakeKey(base, u"alpha\\nested");
    EXPECT_TRUE(AllSubkeys(empty, end).empty());
    EXPECT_EQ(end, ERROR_NO_MORE_ITEMS);

    // The usual clean-up loop, deleting index 0 until nothing is left, ends.
    int deleted = 0;
    RegDeleteKeyW(base, u"alpha\\nested");
    for (;;) {
        length = 8;
        if (RegEnumKeyExW(base, 0, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        ASSERT_EQ(RegDeleteKeyW(base, name), ERROR_SUCCESS);
        ASSERT_LT(++deleted, 5);
    }
    EXPECT_EQ(deleted, 4);
    RegCloseKey(empty);
    RegCloseKey(base);
}

TEST_F(RegistryEnum, SubkeyNameBufferClassAndWriteTime) {
    HKEY base = MakeKey(HKEY_CURRENT_USER, u"Software\\EnumBuffer");
    RegCloseKey(MakeKey(base, u"Five5"));

    WCHAR name[8] = {u'~', u'~', u'~', u'~', u'~', u'~', u'~', u'~'};
    DWORD length = 5;  // no room for the null
    EXPECT_EQ(RegEnumKeyExW(base, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    EXPECT_EQ(length, 5u);
    EXPECT_EQ(name[0], u'~');

    WCHAR keyClass[4] = {u'~', u'~', u'~', u'~'};
    DWORD classLength = 4;
    FILETIME written = {0, 0};
    length = 6;
    ASSERT_EQ(RegEnumKeyExW(base, 0, name, &length, nullptr, keyClass, &classLength, &written), ERROR_SUCCESS);
    EXPECT_EQ(length, 5u);
    EXPECT_EQ(std::u16string(name), u"Five5");
    EXPECT_EQ(name[6], u'~');
    EXPECT_EQ(classLength, 0u);
    EXPECT_EQ(keyClass[0], u'\0');

    // FILETIME counts 100 ns from 1601; the key was made just now.
    ULONGLONG ticks = (static_cast<ULONGLONG>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
    ULONGLONG seconds = ticks / 10000000ULL - 11644473600ULL;
    EXPECT_NEAR(static_cast<double>(seconds), static_cast<double>(std::time(nullptr)), 300.0);

    DWORD reserved = 0;
    EXPECT_EQ(RegEnumKeyExW(base, 0, name, &length, &reserved, nullptr, nullptr, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegEnumKeyExW(base, 0, nullptr, &length, nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_PARAMETER);
    RegCloseKey(base);
}

TEST_F(RegistryEnum, ValuesComeInTheOrderTheyWereMade) {
    HKEY key = MakeKey(HKEY_CURRENT_USER, u"Software\\EnumValues");
    for (const char16_t* name : {u"zeta", u"Alpha", u"mu"}) ASSERT_EQ(SetDword(key, name, 1), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteValueW(key, u"Alpha"), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(key, u"alpha", 1), ERROR_SUCCESS);
    std::vector<std::u16string> names;
    LONG end;
    for (DWORD i = 0;; ++i) {
        WCHAR name[16];
        DWORD length = 16;
        end = RegEnumValueW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (end != ERROR_SUCCESS) break;
        names.emplace_back(name, length);
    }
    EXPECT_EQ(names, (std::vector<std::u16string>{u"zeta", u"mu", u"alpha"}));
    EXPECT_EQ(end, ERROR_NO_MORE_ITEMS);
    RegCloseKey(key);
}

TEST_F(RegistryEnum, ValueBuffersTooSmallAnswerMoreDataAndTheNeededSize) {
    HKEY key = MakeKey(HKEY_CURRENT_USER, u"Software\\EnumValueBuffer");
    ASSERT_EQ(SetValue(key, u"Name", REG_SZ, Bytes(u"0123456789")), ERROR_SUCCESS);
    struct Case {
        const char* what;
        DWORD nameRoom;
        bool withData;
        DWORD dataRoom;
        LONG status;
    };
    const Case cases[] = {
        {"both fit", 5, true, 22, ERROR_SUCCESS},
        {"no data buffer asks the size", 5, false, 0, ERROR_SUCCESS},
        {"name without room for its null", 4, true, 22, ERROR_MORE_DATA},
        {"data one byte short", 5, true, 21, ERROR_MORE_DATA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WCHAR name[8];
        std::fill(std::begin(name), std::end(name), u'~');
        std::vector<BYTE> data(32, 0xAA);
        DWORD length = c.nameRoom, size = c.dataRoom, type = 0xDEAD;
        EXPECT_EQ(RegEnumValueW(key, 0, name, &length, nullptr, &type, c.withData ? data.data() : nullptr, &size),
                  c.status);
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(size, 22u);
        if (c.status == ERROR_SUCCESS) {
            EXPECT_EQ(length, 4u);
            EXPECT_EQ(std::u16string(name), u"Name");
        } else {
            EXPECT_EQ(length, c.nameRoom);
            EXPECT_EQ(name[0], u'~');
            EXPECT_EQ(data, std::vector<BYTE>(32, 0xAA));
        }
    }
    RegCloseKey(key);
}

} // namespace
} // namespace registry_test
