// Enumerating subkeys and values: order, buffer sizes and the end.
#include "platform/registry/registry_fixture.h"
#include "support/on_wine.h"
#include "support/wtext.h"

#include <algorithm>
#include <ctime>

namespace registry_test {
namespace {

using RegistryEnum = FreshRegistry;

// Collects names by rising index until a call fails, and hands that status back in end. Callers
// have to check it: a name that does not fit 64 characters with its null also stops the loop, with
// ERROR_MORE_DATA instead of ERROR_NO_MORE_ITEMS.
std::vector<WText> AllSubkeys(HKEY key, LONG& end) {
    std::vector<WText> names;
    for (DWORD i = 0;; ++i) {
        WCHAR name[64];
        // Set anew on each turn, because the call replaces the room it is given with the length of
        // the name.
        DWORD length = 64;
        end = RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (end != ERROR_SUCCESS) return names;
        names.emplace_back(name, length);
    }
}

TEST_F(RegistryEnum, SubkeysComeInNameOrderWhateverTheCaseThenNoMoreItems) {
    HKEY base = MakeKey(HKEY_CURRENT_USER, TEXT("Software\\Enum"));
    // Created out of order and in mixed case. A comparison by character code would put "Bravo" and
    // "Charlie" before "alpha".
    for (const WCHAR* name : {TEXT("delta"), TEXT("Bravo"), TEXT("alpha"), TEXT("Charlie")})
        RegCloseKey(MakeKey(base, name));
    // A key two levels down must not show up among the subkeys of base.
    RegCloseKey(MakeKey(base, TEXT("alpha\\nested")));
    LONG end = ERROR_SUCCESS;
    EXPECT_EQ(AllSubkeys(base, end),
              (std::vector<WText>{TEXT("alpha"), TEXT("Bravo"), TEXT("Charlie"), TEXT("delta")}));
    EXPECT_EQ(end, ERROR_NO_MORE_ITEMS);
    WCHAR name[8];
    DWORD length = 8;
    // The largest index would be -1 if taken as signed, and must still count as past the end.
    EXPECT_EQ(RegEnumKeyExW(base, 0xFFFFFFFFu, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

    HKEY empty = MakeKey(base, TEXT("alpha\\nested"));
    EXPECT_TRUE(AllSubkeys(empty, end).empty());
    EXPECT_EQ(end, ERROR_NO_MORE_ITEMS);

    // The usual clean-up loop, deleting index 0 until nothing is left, ends.
    int deleted = 0;
    // RegDeleteKeyW refuses a key that has subkeys, so the nested one goes first; otherwise
    // "alpha" could never be removed from index 0.
    RegDeleteKeyW(base, TEXT("alpha\\nested"));
    for (;;) {
        // The previous turn left the length of a name here. After "alpha" that is 5, too little
        // for "Bravo" and its null. Eight is just enough for "Charlie".
        length = 8;
        if (RegEnumKeyExW(base, 0, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        ASSERT_EQ(RegDeleteKeyW(base, name), ERROR_SUCCESS);
        // Four keys were made, so a fifth deletion means that keys come back. The assertion then
        // ends a loop that might never finish.
        ASSERT_LT(++deleted, 5);
    }
    EXPECT_EQ(deleted, 4);
    RegCloseKey(empty);
    RegCloseKey(base);
}

TEST_F(RegistryEnum, SubkeyNameBufferClassAndWriteTime) {
    HKEY base = MakeKey(HKEY_CURRENT_USER, TEXT("Software\\EnumBuffer"));
    RegCloseKey(MakeKey(base, TEXT("Five5")));

    // The filler shows which characters a call has written and which it left alone.
    WCHAR name[8] = {TEXT('~'), TEXT('~'), TEXT('~'), TEXT('~'), TEXT('~'), TEXT('~'), TEXT('~'), TEXT('~')};
    DWORD length = 5; // no room for the null
    EXPECT_EQ(RegEnumKeyExW(base, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    EXPECT_EQ(length, 5u);
    EXPECT_EQ(name[0], TEXT('~'));

    WCHAR keyClass[4] = {TEXT('~'), TEXT('~'), TEXT('~'), TEXT('~')};
    DWORD classLength = 4;
    FILETIME written = {0, 0};
    // Exactly enough for five characters and the null. The call reports 5, without the null, and
    // name[6] keeps its filler.
    length = 6;
    ASSERT_EQ(RegEnumKeyExW(base, 0, name, &length, nullptr, keyClass, &classLength, &written), ERROR_SUCCESS);
    EXPECT_EQ(length, 5u);
    EXPECT_EQ(WText(name), TEXT("Five5"));
    EXPECT_EQ(name[6], TEXT('~'));
    // The key has no class: its length is 0 and the buffer gets a lone terminator.
    EXPECT_EQ(classLength, 0u);
    EXPECT_EQ(keyClass[0], TEXT('\0'));

    // FILETIME counts 100 ns from 1601; the key was made just now.
    ULONGLONG ticks = (static_cast<ULONGLONG>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
    // Ten million ticks make a second, and 11644473600 seconds lie between 1601 and the Unix epoch
    // of 1970. A tick count of 116444736000000000 thus gives 0.
    ULONGLONG seconds = ticks / 10000000ULL - 11644473600ULL;
    // Five minutes either way leave room for a slow run and for clocks that differ a little.
    EXPECT_NEAR(static_cast<double>(seconds), static_cast<double>(std::time(nullptr)), 300.0);

    DWORD reserved = 0;
    // The reserved parameter has to be a null pointer; pointing it at a zero is refused as well.
    EXPECT_EQ(RegEnumKeyExW(base, 0, name, &length, &reserved, nullptr, nullptr, nullptr), ERROR_INVALID_PARAMETER);
    // Without a place for the count the call is refused (Wine reads through
    // the null pointer).
    if (!qtp::test::kOnWine) {
        EXPECT_EQ(RegEnumKeyExW(base, 0, name, nullptr, nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_PARAMETER);
    }
    // No name buffer is one without room.
    EXPECT_EQ(RegEnumKeyExW(base, 0, nullptr, &length, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    RegCloseKey(base);
}

// Names are UTF-16 as the caller gave them: surrogates without their
// partner (here a low one alone, and a high one at the end) come back from
// the enumerations unit for unit, and name the same key and value again.
TEST_F(RegistryEnum, NamesWithUnpairedSurrogatesComeBackUnitForUnit) {
    // Spelled as arrays of units because a lone surrogate is not a valid character to write in a
    // literal. The closing 0 ends the name for the calls that take no length.
    const WCHAR keyName[] = {TEXT('k'), 0xDC01, TEXT('x'), 0xD802, 0};
    const WCHAR valueName[] = {0xD803, TEXT('v'), 0xDC04, 0};
    HKEY base = MakeKey(HKEY_CURRENT_USER, TEXT("Software\\Lone"));
    HKEY key = MakeKey(base, keyName);
    ASSERT_EQ(SetDword(key, valueName, 9), ERROR_SUCCESS);
    WCHAR name[16];
    DWORD length = 16;
    ASSERT_EQ(RegEnumKeyExW(base, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    // The returned length takes part in the comparison, so a dropped unit fails just as a replaced
    // one does.
    EXPECT_EQ(WText(name, length), WText(keyName));
    length = 16;
    ASSERT_EQ(RegEnumValueW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(WText(name, length), WText(valueName));
    HKEY again = nullptr;
    ASSERT_EQ(RegOpenKeyExW(base, keyName, 0, KEY_READ, &again), ERROR_SUCCESS);
    // The number 9 as a REG_DWORD is stored low byte first.
    EXPECT_EQ(GetValue(again, valueName).data, (std::vector<BYTE>{9, 0, 0, 0}));
    RegCloseKey(again);
    RegCloseKey(key);
    RegCloseKey(base);
}

// "Because values are not ordered, any new value will have an arbitrary
// index" (RegEnumValue): each comes once, in whatever order.
TEST_F(RegistryEnum, EveryValueComesOnce) {
    HKEY key = MakeKey(HKEY_CURRENT_USER, TEXT("Software\\EnumValues"));
    for (const WCHAR* name : {TEXT("zeta"), TEXT("Alpha"), TEXT("mu")})
        ASSERT_EQ(SetDword(key, name, 1), ERROR_SUCCESS);
    // Deleted and set again in another case: the name has to come back as "alpha", once, with no
    // trace of the old spelling.
    ASSERT_EQ(RegDeleteValueW(key, TEXT("Alpha")), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(key, TEXT("alpha"), 1), ERROR_SUCCESS);
    std::vector<WText> names;
    LONG end;
    for (DWORD i = 0;; ++i) {
        WCHAR name[16];
        DWORD length = 16;
        end = RegEnumValueW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (end != ERROR_SUCCESS) break;
        names.emplace_back(name, length);
    }
    // Sorting takes the arbitrary order out of the comparison, while a value listed twice would
    // still make the vectors differ.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<WText>{TEXT("alpha"), TEXT("mu"), TEXT("zeta")}));
    EXPECT_EQ(end, ERROR_NO_MORE_ITEMS);
    RegCloseKey(key);
}

TEST_F(RegistryEnum, ValueBuffersTooSmallAnswerMoreDataAndTheNeededSize) {
    HKEY key = MakeKey(HKEY_CURRENT_USER, TEXT("Software\\EnumValueBuffer"));
    // Ten characters and the null, two bytes each, make the 22 bytes expected below. The name
    // "Name" needs room for 5 characters.
    ASSERT_EQ(SetValue(key, TEXT("Name"), REG_SZ, Bytes(TEXT("0123456789"))), ERROR_SUCCESS);
    struct Case {
        const char* what;
        // Room for the name is counted in characters and includes the null; dataRoom is counted in
        // bytes.
        DWORD nameRoom;
        bool withData;
        DWORD dataRoom;
        LONG status;
        bool nameWritten;
    };
    const Case cases[] = {
        {"both fit", 5, true, 22, ERROR_SUCCESS, true},
        {"no data buffer asks the size", 5, false, 0, ERROR_SUCCESS, true},
        {"name without room for its null", 4, true, 22, ERROR_MORE_DATA, false},
        {"data one byte short: the name is written all the same", 5, true, 21, ERROR_MORE_DATA, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WCHAR name[8];
        std::fill(std::begin(name), std::end(name), TEXT('~'));
        std::vector<BYTE> data(32, 0xAA);
        // The type starts as a value that is not REG_SZ, so the check below proves that the call
        // wrote it.
        DWORD length = c.nameRoom, size = c.dataRoom, type = 0xDEAD;
        EXPECT_EQ(RegEnumValueW(key, 0, name, &length, nullptr, &type, c.withData ? data.data() : nullptr, &size),
                  c.status);
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
        // Type and full size are reported in every case, also when the call answers
        // ERROR_MORE_DATA, so a caller can allocate and ask again.
        EXPECT_EQ(size, 22u);
        if (c.nameWritten) {
            EXPECT_EQ(length, 4u);
            EXPECT_EQ(WText(name), TEXT("Name"));
        } else {
            // When the name does not fit, the length stays as it was passed and the buffer is not
            // touched.
            EXPECT_EQ(length, c.nameRoom);
            EXPECT_EQ(name[0], TEXT('~'));
        }
        if (c.status != ERROR_SUCCESS) {
            // A failed call writes no part of the data, neither when the data is a byte short nor
            // when just the name lacked room.
            EXPECT_EQ(data, std::vector<BYTE>(32, 0xAA));
        }
    }
    RegCloseKey(key);
}

} // namespace
} // namespace registry_test
