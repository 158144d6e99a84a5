// Keys: creating, opening, paths, names without regard to case, handles and
// deleting.
#include "platform/registry/registry_fixture.h"

#include <thread>

namespace registry_test {
namespace {

using RegistryKeys = MemoryRegistry;

TEST_F(RegistryKeys, CreateReportsWhetherTheKeyIsNewAndMakesTheWholePath) {
    DWORD disposition = 0;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Vendor\\Product", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    RegCloseKey(key);

    disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Vendor\\Product", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    RegCloseKey(key);

    HKEY middle = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Vendor", 0, KEY_READ, &middle), ERROR_SUCCESS);
    RegCloseKey(middle);
}

TEST_F(RegistryKeys, SubkeyPathForms) {
    HKEY base = MakeKey(HKEY_CURRENT_USER, u"Software\\Paths");
    HKEY leaf = MakeKey(base, u"Leaf");
    ASSERT_EQ(SetDword(leaf, u"mark", 7), ERROR_SUCCESS);
    RegCloseKey(leaf);
    struct Case {
        const char* what;
        const char16_t* path;
        LONG status;
        bool opensLeaf;  // else the base itself
    };
    const char16_t loneSurrogate[] = {u'L', 0xD800, u'f', 0};
    const Case cases[] = {
        {"plain name", u"Leaf", ERROR_SUCCESS, true},
        {"other case", u"lEAF", ERROR_SUCCESS, true},
        {"trailing backslashes", u"Leaf\\\\", ERROR_SUCCESS, true},
        {"null path", nullptr, ERROR_SUCCESS, false},
        {"empty path", u"", ERROR_SUCCESS, false},
        {"leading backslash", u"\\Leaf", ERROR_BAD_PATHNAME, false},
        {"empty name inside", u"Leaf\\\\Deeper", ERROR_BAD_PATHNAME, false},
        {"missing key", u"Absent", ERROR_FILE_NOT_FOUND, false},
        {"unpaired surrogate", loneSurrogate, ERROR_INVALID_PARAMETER, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HKEY key = HKEY(0x5555u);
        EXPECT_EQ(RegOpenKeyExW(base, c.path, 0, KEY_READ, &key), c.status);
        if (c.status != ERROR_SUCCESS) {
            EXPECT_EQ(key, nullptr);
            continue;
        }
        DWORD mark = 0, size = sizeof mark;
        LONG found = RegQueryValueExW(key, u"mark", nullptr, nullptr, reinterpret_cast<BYTE*>(&mark), &size);
        EXPECT_EQ(found, c.opensLeaf ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
        EXPECT_NE(key, base) << "a key opened from a handle is a new handle";
        RegCloseKey(key);
    }
    EXPECT_EQ(RegCreateKeyExW(base, u"\\Leaf", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, nullptr, nullptr),
              ERROR_INVALID_PARAMETER);
    HKEY created = HKEY(0x5555u);
    EXPECT_EQ(RegCreateKeyExW(base, u"\\Leaf", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &created, nullptr),
              ERROR_BAD_PATHNAME);
    EXPECT_EQ(created, nullptr);
}

TEST_F(RegistryKeys, NamesMatchWithoutRegardToCaseAndKeepTheirFirstSpelling) {
    struct Case {
        const char* what;
        const char16_t* created;
        const char16_t* asked;
    };
    const Case cases[] = {
        {"ASCII", u"ControlPanel", u"CONTROLPANEL"},
        {"Latin-1", u"\u00C4pfel", u"\u00E4PFEL"},
        {"Greek", u"\u03A3\u03BF\u03C6\u03AF\u03B1", u"\u03C3\u039F\u03A6\u038A\u0391"},
        {"Cyrillic", u"\u041F\u0440\u0438\u0432\u0435\u0442", u"\u043F\u0420\u0418\u0412\u0415\u0422"},
        {"outside the BMP", u"\U00010428", u"\U00010400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HKEY parent = MakeKey(HKEY_CURRENT_USER, u"Software\\Case");
        HKEY key = MakeKey(parent, c.created);
        ASSERT_EQ(SetDword(key, c.created, 1), ERROR_SUCCESS);

        DWORD disposition = 0;
        HKEY again = nullptr;
        ASSERT_EQ(RegCreateKeyExW(parent, c.asked, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &again, &disposition),
                  ERROR_SUCCESS);
        EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
        EXPECT_EQ(GetValue(again, c.asked).status, ERROR_SUCCESS);
        ASSERT_EQ(SetDword(again, c.asked, 2), ERROR_SUCCESS);

        WCHAR name[32];
        DWORD length = 32;
        ASSERT_EQ(RegEnumKeyExW(parent, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
        EXPECT_EQ(std::u16string(name, length), c.created);
        length = 32;
        ASSERT_EQ(RegEnumValueW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
        EXPECT_EQ(std::u16string(name, length), c.created);
        EXPECT_EQ(RegEnumValueW(key, 1, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS)
            << "setting the other spelling replaced the value";

        RegCloseKey(again);
        RegCloseKey(key);
        EXPECT_EQ(RegDeleteKeyW(parent, c.asked), ERROR_SUCCESS);
        RegCloseKey(parent);
    }
}

TEST_F(RegistryKeys, RootsAreSeparateAndNeedNoClosing) {
    HKEY user = MakeKey(HKEY_CURRENT_USER, u"Software\\Same");
    ASSERT_EQ(SetDword(user, u"where", 1), ERROR_SUCCESS);
    for (HKEY root : {HKEY_CLASSES_ROOT, HKEY_LOCAL_MACHINE, HKEY_USERS}) {
        HKEY other = nullptr;
        EXPECT_EQ(RegOpenKeyExW(root, u"Software\\Same", 0, KEY_READ, &other), ERROR_FILE_NOT_FOUND);
    }
    HKEY root = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, nullptr, 0, KEY_READ, &root), ERROR_SUCCESS);
    EXPECT_EQ(root, HKEY_CURRENT_USER);
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
    HKEY still = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Same", 0, KEY_READ, &still), ERROR_SUCCESS);
    RegCloseKey(still);
    RegCloseKey(user);
}

TEST_F(RegistryKeys, EveryCallRefusesAHandleThatIsNotOpen) {
    HKEY closed = MakeKey(HKEY_CURRENT_USER, u"Software\\Closed");
    ASSERT_EQ(RegCloseKey(closed), ERROR_SUCCESS);
    const HKEY handles[] = {nullptr, closed, HKEY(0x12345678u), HKEY(0x80000005u)};
    for (HKEY handle : handles) {
        SCOPED_TRACE(handle.value);
        HKEY out = HKEY(0x5555u);
        WCHAR name[8];
        DWORD length = 8, number = 1;
        EXPECT_EQ(RegOpenKeyExW(handle, u"x", 0, KEY_READ, &out), ERROR_INVALID_HANDLE);
        EXPECT_EQ(out, nullptr);
        out = HKEY(0x5555u);
        EXPECT_EQ(RegCreateKeyExW(handle, u"x", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &out, nullptr),
                  ERROR_INVALID_HANDLE);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(SetDword(handle, u"v", 1), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegQueryValueExW(handle, u"v", nullptr, nullptr, nullptr, &number), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegDeleteValueW(handle, u"v"), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegDeleteKeyW(handle, u"x"), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegEnumKeyExW(handle, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegEnumValueW(handle, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegCloseKey(handle), ERROR_INVALID_HANDLE);
    }
}

TEST_F(RegistryKeys, ReopeningTheStoreClosesEveryHandle) {
    HKEY key = MakeKey(HKEY_CURRENT_USER, u"Software\\Before");
    ASSERT_EQ(CeRegistryReopen(), ERROR_SUCCESS);
    EXPECT_EQ(SetDword(key, u"v", 1), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryKeys, DeleteRefusesRootsAndKeysWithSubkeys) {
    HKEY base = MakeKey(HKEY_CURRENT_USER, u"Software\\Delete");
    RegCloseKey(MakeKey(base, u"Parent\\Child"));
    EXPECT_EQ(RegDeleteKeyW(base, u"Parent"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u""), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyW(base, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegDeleteKeyW(base, u"\\Parent"), ERROR_BAD_PATHNAME);
    HKEY parent = nullptr;
    EXPECT_EQ(RegOpenKeyExW(base, u"Parent\\Child", 0, KEY_READ, &parent), ERROR_SUCCESS);
    RegCloseKey(parent);
}

TEST_F(RegistryKeys, DeletedKeyTakesItsValuesAndItsHandlesAnswerKeyDeleted) {
    HKEY base = MakeKey(HKEY_CURRENT_USER, u"Software\\Gone");
    HKEY key = MakeKey(base, u"Leaf");
    ASSERT_EQ(SetDword(key, u"v", 1), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteKeyW(key, u""), ERROR_SUCCESS) << "an empty subkey deletes the key itself";

    WCHAR name[8];
    DWORD length = 8, size = 4;
    HKEY out = nullptr;
    EXPECT_EQ(RegQueryValueExW(key, u"v", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    EXPECT_EQ(SetDword(key, u"v", 2), ERROR_KEY_DELETED);
    EXPECT_EQ(RegDeleteValueW(key, u"v"), ERROR_KEY_DELETED);
    EXPECT_EQ(RegCreateKeyExW(key, u"Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &out, nullptr), ERROR_KEY_DELETED);
    EXPECT_EQ(RegOpenKeyExW(key, nullptr, 0, KEY_READ, &out), ERROR_KEY_DELETED);
    EXPECT_EQ(RegEnumKeyExW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
    EXPECT_EQ(RegEnumValueW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

    // A key made again under the same name is a new, empty key.
    HKEY fresh = MakeKey(base, u"Leaf");
    EXPECT_EQ(GetValue(fresh, u"v").status, ERROR_FILE_NOT_FOUND);
    RegCloseKey(fresh);
    RegCloseKey(base);
}

TEST_F(RegistryKeys, HandleOpenedFromAHandleOutlivesIt) {
    HKEY first = MakeKey(HKEY_LOCAL_MACHINE, u"Software\\Twice");
    HKEY second = nullptr;
    ASSERT_EQ(RegOpenKeyExW(first, u"", 0, KEY_READ, &second), ERROR_SUCCESS);
    EXPECT_NE(second, first);
    ASSERT_EQ(RegCloseKey(first), ERROR_SUCCESS);
    EXPECT_EQ(SetDword(second, u"v", 3), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(second), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(second), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryKeys, ThreadsOpenUseAndCloseKeysAtOnce) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 100;
    std::vector<std::thread> threads;
    std::vector<int> failures(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &failures] {
            std::u16string path = u"Software\\Threads\\T" + std::u16string(1, static_cast<char16_t>(u'A' + t));
            for (int round = 0; round < kRounds; ++round) {
                HKEY key = nullptr;
                if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                    nullptr) != ERROR_SUCCESS) {
                    ++failures[t];
                    continue;
                }
                DWORD number = static_cast<DWORD>(t * 1000 + round), read = 0, size = sizeof read;
                if (SetDword(key, u"n", number) != ERROR_SUCCESS ||
                    RegQueryValueExW(key, u"n", nullptr, nullptr, reinterpret_cast<BYTE*>(&read), &size) !=
                        ERROR_SUCCESS ||
                    read != number || RegCloseKey(key) != ERROR_SUCCESS) {
                    ++failures[t];
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

} // namespace
} // namespace registry_test
