// Keys: creating, opening, paths, names without regard to case, handles and
// deleting.
#include "platform/registry/registry_fixture.h"
#include "support/on_wine.h"
#include "support/wtext.h"

#include <thread>

namespace registry_test {
namespace {

using RegistryKeys = FreshRegistry;

// Exercises the key calls by status code and by what they write to the caller's variables. Keys
// are made from a root or an open handle, reached again through other paths, spellings or handles,
// and told apart by small marker values. Result handles are often preset to 0x5555, so that a call
// that writes null can be told from one that leaves the variable alone. Handles from MakeKey and
// the open and create calls are the test's to close, while roots need no closing. Cases where Wine
// answers differently are skipped there through kOnWine.
TEST_F(RegistryKeys, CreateReportsWhetherTheKeyIsNewAndMakesTheWholePath) {
    DWORD disposition = 0;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, TEXT("Software\\Vendor\\Product"), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    RegCloseKey(key);

    // Cleared so that the answer of the first call cannot pass for that of the second.
    disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, TEXT("Software\\Vendor\\Product"), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    RegCloseKey(key);

    // This key was never named as a target; it exists only because the longer path runs through
    // it.
    HKEY middle = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, TEXT("Software\\Vendor"), 0, KEY_READ, &middle), ERROR_SUCCESS);
    RegCloseKey(middle);
}

TEST_F(RegistryKeys, SubkeyPathForms) {
    HKEY base = MakeKey(HKEY_CURRENT_USER, TEXT("Software\\Paths"));
    HKEY leaf = MakeKey(base, TEXT("Leaf"));
    // Only the leaf holds this value, so reading it through an opened handle tells whether the
    // path led to the leaf or to the base.
    ASSERT_EQ(SetDword(leaf, TEXT("mark"), 7), ERROR_SUCCESS);
    RegCloseKey(leaf);
    struct Case {
        const char* what;
        const WCHAR* path;
        LONG status;
        bool opensLeaf; // else the base itself
        bool askWine = true;
    };
    // 0xD800 is the first half of a surrogate pair and has no second half here. Opening such a
    // name is expected to find no key, not to fail as a bad path.
    const WCHAR loneSurrogate[] = {TEXT('L'), 0xD800, TEXT('f'), 0};
    const Case cases[] = {
        {"plain name", TEXT("Leaf"), ERROR_SUCCESS, true},
        {"other case", TEXT("lEAF"), ERROR_SUCCESS, true},
        {"trailing backslashes", TEXT("Leaf\\\\"), ERROR_SUCCESS, true},
        {"null path", nullptr, ERROR_SUCCESS, false},
        {"empty path", TEXT(""), ERROR_SUCCESS, false},
        {"leading backslash", TEXT("\\Leaf"), ERROR_BAD_PATHNAME, false},
        // "Each key has a name consisting of one or more printable
        // characters" (Structure of the Registry): there is no key of an
        // empty name. Wine looks for one.
        {"empty name inside", TEXT("Leaf\\\\Deeper"), ERROR_BAD_PATHNAME, false, false},
        {"missing key", TEXT("Absent"), ERROR_FILE_NOT_FOUND, false},
        {"a name with an unpaired surrogate", loneSurrogate, ERROR_FILE_NOT_FOUND, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (qtp::test::kOnWine && !c.askWine) continue;
        // A value no call should hand back, so a refused open must be seen to overwrite it with
        // null.
        HKEY key = HKEY(0x5555u);
        EXPECT_EQ(RegOpenKeyExW(base, c.path, 0, KEY_READ, &key), c.status);
        if (c.status != ERROR_SUCCESS) {
            EXPECT_EQ(key, nullptr);
            continue;
        }
        DWORD mark = 0, size = sizeof mark;
        LONG found = RegQueryValueExW(key, TEXT("mark"), nullptr, nullptr, reinterpret_cast<BYTE*>(&mark), &size);
        // For the null and the empty path the open succeeds but the value is missing, which shows
        // the handle stands for the base itself.
        EXPECT_EQ(found, c.opensLeaf ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
        EXPECT_NE(key, base) << "a key opened from a handle is a new handle";
        RegCloseKey(key);
    }
    // Without a place for the handle the call is refused (Wine writes
    // through the null pointer).
    if (!qtp::test::kOnWine) {
        // The path is bad as well, so this answer shows that the missing result pointer counts
        // before the path does.
        EXPECT_EQ(RegCreateKeyExW(base, TEXT("\\Leaf"), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, nullptr, nullptr),
                  ERROR_INVALID_PARAMETER);
    }
    HKEY created = HKEY(0x5555u);
    // Create refuses a leading backslash just as open does, and clears the result too.
    EXPECT_EQ(RegCreateKeyExW(base, TEXT("\\Leaf"), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &created, nullptr),
              ERROR_BAD_PATHNAME);
    EXPECT_EQ(created, nullptr);
}

TEST_F(RegistryKeys, NamesMatchWithoutRegardToCaseAndKeepTheirFirstSpelling) {
    struct Case {
        const char* what;
        const WCHAR* created;
        const WCHAR* asked;
    };
    const Case cases[] = {
        {"ASCII", TEXT("ControlPanel"), TEXT("CONTROLPANEL")},
        {"Latin-1", TEXT("\u00C4pfel"), TEXT("\u00E4PFEL")},
        {"Greek", TEXT("\u03A3\u03BF\u03C6\u03AF\u03B1"), TEXT("\u03C3\u039F\u03A6\u038A\u0391")},
        {"Cyrillic", TEXT("\u041F\u0440\u0438\u0432\u0435\u0442"), TEXT("\u043F\u0420\u0418\u0412\u0415\u0422")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HKEY parent = MakeKey(HKEY_CURRENT_USER, TEXT("Software\\Case"));
        HKEY key = MakeKey(parent, c.created);
        // The value gets the same name as the key, so one pair of spellings tests key names and
        // value names alike.
        ASSERT_EQ(SetDword(key, c.created, 1), ERROR_SUCCESS);

        DWORD disposition = 0;
        HKEY again = nullptr;
        ASSERT_EQ(RegCreateKeyExW(parent, c.asked, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &again, &disposition),
                  ERROR_SUCCESS);
        EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
        EXPECT_EQ(GetValue(again, c.asked).status, ERROR_SUCCESS);
        // Writing through the other spelling must replace the value and keep its first spelling;
        // the enumeration below checks both.
        ASSERT_EQ(SetDword(again, c.asked, 2), ERROR_SUCCESS);

        WCHAR name[32];
        // Goes in as the room in the buffer and comes back as the length of the name without its
        // terminator, so it has to be set again before the next name is read.
        DWORD length = 32;
        ASSERT_EQ(RegEnumKeyExW(parent, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
        EXPECT_EQ(WText(name, length), c.created);
        length = 32;
        ASSERT_EQ(RegEnumValueW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
        EXPECT_EQ(WText(name, length), c.created);
        EXPECT_EQ(RegEnumValueW(key, 1, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS)
            << "setting the other spelling replaced the value";

        RegCloseKey(again);
        RegCloseKey(key);
        // The cases share one parent, so each must remove its key; otherwise index 0 could give
        // the next case a key left by this one. Deleting by the other spelling is tested along the
        // way.
        EXPECT_EQ(RegDeleteKeyW(parent, c.asked), ERROR_SUCCESS);
        RegCloseKey(parent);
    }
    // Case is folded a UTF-16 unit at a time: the letters beyond the BMP
    // (here DESERET small and capital long I) are told apart, as Wine does.
    HKEY small = MakeKey(HKEY_CURRENT_USER, TEXT("Software\\Case\\\U00010428"));
    HKEY capital = nullptr;
    // In UTF-16 the small letter is D801 DC28 and the capital D801 DC00. Surrogate units have no
    // case of their own, so the names differ in their second unit and the open finds nothing.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, TEXT("Software\\Case\\\U00010400"), 0, KEY_READ, &capital),
              ERROR_FILE_NOT_FOUND);
    RegCloseKey(small);
}

TEST_F(RegistryKeys, RootsAreSeparateAndNeedNoClosing) {
    HKEY user = MakeKey(HKEY_CURRENT_USER, TEXT("Software\\Same"));
    ASSERT_EQ(SetDword(user, TEXT("where"), 1), ERROR_SUCCESS);
    for (HKEY root : {HKEY_CLASSES_ROOT, HKEY_LOCAL_MACHINE, HKEY_USERS}) {
        HKEY other = nullptr;
        EXPECT_EQ(RegOpenKeyExW(root, TEXT("Software\\Same"), 0, KEY_READ, &other), ERROR_FILE_NOT_FOUND);
    }
    HKEY root = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, nullptr, 0, KEY_READ, &root), ERROR_SUCCESS);
    // A root opened with no path gives back the root itself, unlike an ordinary key, where each
    // open gives a new handle.
    EXPECT_EQ(root, HKEY_CURRENT_USER);
    // Closing a root succeeds but changes nothing: the open below still works from it, and the key
    // made earlier is still there.
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
    HKEY still = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, TEXT("Software\\Same"), 0, KEY_READ, &still), ERROR_SUCCESS);
    RegCloseKey(still);
    RegCloseKey(user);
}

TEST_F(RegistryKeys, EveryCallRefusesAHandleThatIsNotOpen) {
    HKEY closed = MakeKey(HKEY_CURRENT_USER, TEXT("Software\\Closed"));
    // Nothing in this test opens another key after this, so the closed handle's number cannot have
    // been given out again.
    ASSERT_EQ(RegCloseKey(closed), ERROR_SUCCESS);
    // The last is HKEY_CURRENT_CONFIG, which "Windows CE does not support"
    // (RegOpenKeyEx, Windows CE 5.0); Wine has it.
    const HKEY handles[] = {nullptr, closed, HKEY(0x12345678u), HKEY(0x80000005u)};
    // On Wine the count is one less, which drops the last handle and leaves the first three.
    for (std::size_t i = 0; i < std::size(handles) - (qtp::test::kOnWine ? 1 : 0); ++i) {
        SCOPED_TRACE("handle " + std::to_string(i));
        HKEY handle = handles[i];
        HKEY out = HKEY(0x5555u);
        WCHAR name[8];
        DWORD length = 8, number = 1;
        EXPECT_EQ(RegOpenKeyExW(handle, TEXT("x"), 0, KEY_READ, &out), ERROR_INVALID_HANDLE);
        // Open clears the result for every handle in the list, the null one included; create,
        // below, makes an exception for null.
        EXPECT_EQ(out, nullptr);
        out = HKEY(0x5555u);
        EXPECT_EQ(RegCreateKeyExW(handle, TEXT("x"), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &out, nullptr),
                  ERROR_INVALID_HANDLE);
        // No key at all leaves the result as it was.
        EXPECT_EQ(out, handle == nullptr ? HKEY(0x5555u) : HKEY(nullptr));
        EXPECT_EQ(SetDword(handle, TEXT("v"), 1), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegQueryValueExW(handle, TEXT("v"), nullptr, nullptr, nullptr, &number), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegDeleteValueW(handle, TEXT("v")), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegDeleteKeyW(handle, TEXT("x")), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegEnumKeyExW(handle, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegEnumValueW(handle, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegCloseKey(handle), ERROR_INVALID_HANDLE);
    }
}

TEST_F(RegistryKeys, DeleteRefusesRootsAndKeysWithSubkeys) {
    HKEY base = MakeKey(HKEY_CURRENT_USER, TEXT("Software\\Delete"));
    // The path makes both Parent and Child. The handle is closed at once, so the refusal below
    // comes from the subkey and not from an open handle.
    RegCloseKey(MakeKey(base, TEXT("Parent\\Child")));
    EXPECT_EQ(RegDeleteKeyW(base, TEXT("Parent")), ERROR_ACCESS_DENIED);
    // An empty subkey means the key itself, so this asks to delete the root.
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, TEXT("")), ERROR_ACCESS_DENIED);
    // Null is not taken as empty here, although RegOpenKeyExW treats the two alike.
    EXPECT_EQ(RegDeleteKeyW(base, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegDeleteKeyW(base, TEXT("\\Parent")), ERROR_BAD_PATHNAME);
    HKEY parent = nullptr;
    // One open shows that both Parent and Child outlived the refused deletes.
    EXPECT_EQ(RegOpenKeyExW(base, TEXT("Parent\\Child"), 0, KEY_READ, &parent), ERROR_SUCCESS);
    RegCloseKey(parent);
}

TEST_F(RegistryKeys, DeletedKeyTakesItsValuesAndItsHandlesAnswerKeyDeleted) {
    HKEY base = MakeKey(HKEY_CURRENT_USER, TEXT("Software\\Gone"));
    HKEY key = MakeKey(base, TEXT("Leaf"));
    ASSERT_EQ(SetDword(key, TEXT("v"), 1), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteKeyW(key, TEXT("")), ERROR_SUCCESS) << "an empty subkey deletes the key itself";

    WCHAR name[8];
    DWORD length = 8, size = 4;
    HKEY out = nullptr;
    // The handle is still open though its key is gone, so the answer is ERROR_KEY_DELETED and not
    // ERROR_INVALID_HANDLE.
    EXPECT_EQ(RegQueryValueExW(key, TEXT("v"), nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    EXPECT_EQ(SetDword(key, TEXT("v"), 2), ERROR_KEY_DELETED);
    EXPECT_EQ(RegDeleteValueW(key, TEXT("v")), ERROR_KEY_DELETED);
    EXPECT_EQ(RegCreateKeyExW(key, TEXT("Sub"), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &out, nullptr),
              ERROR_KEY_DELETED);
    // A null path, which otherwise gives a new handle to the same key, cannot bring a deleted key
    // back.
    EXPECT_EQ(RegOpenKeyExW(key, nullptr, 0, KEY_READ, &out), ERROR_KEY_DELETED);
    EXPECT_EQ(RegEnumKeyExW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
    EXPECT_EQ(RegEnumValueW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
    // The handle still has to be closed by its owner, and closing it succeeds even without its
    // key.
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

    // A key made again under the same name is a new, empty key.
    HKEY fresh = MakeKey(base, TEXT("Leaf"));
    EXPECT_EQ(GetValue(fresh, TEXT("v")).status, ERROR_FILE_NOT_FOUND);
    RegCloseKey(fresh);
    RegCloseKey(base);
}

TEST_F(RegistryKeys, HandleOpenedFromAHandleOutlivesIt) {
    HKEY first = MakeKey(HKEY_LOCAL_MACHINE, TEXT("Software\\Twice"));
    HKEY second = nullptr;
    // (CE takes no access rights: "samDesired: Not supported"; Wine refuses
    // a write through a handle opened only to read.)
    ASSERT_EQ(RegOpenKeyExW(first, TEXT(""), 0, KEY_READ | KEY_WRITE, &second), ERROR_SUCCESS);
    EXPECT_NE(second, first);
    // The first handle goes before the second is used, so the write below proves that the second
    // does not depend on it.
    ASSERT_EQ(RegCloseKey(first), ERROR_SUCCESS);
    EXPECT_EQ(SetDword(second, TEXT("v"), 3), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(second), ERROR_SUCCESS);
    // Each handle is closed once; the second close finds nothing under that number.
    EXPECT_EQ(RegCloseKey(second), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryKeys, ThreadsOpenUseAndCloseKeysAtOnce) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 100;
    std::vector<std::thread> threads;
    // Sized before any thread starts and never resized, so each thread can count in its own
    // element without a lock.
    std::vector<int> failures(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop changes it while threads run;
        // the vector is captured by reference and outlives them, as they are joined below.
        threads.emplace_back([t, &failures] {
            // Thread 3 works on Software\Threads\TD. The last key is its own, but the keys above
            // it are shared, so the threads may race to make them in the first round.
            WText path = TEXT("Software\\Threads\\T") + WText(1, static_cast<WCHAR>(TEXT('A') + t));
            for (int round = 0; round < kRounds; ++round) {
                HKEY key = nullptr;
                if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                    nullptr) != ERROR_SUCCESS) {
                    ++failures[t];
                    continue;
                }
                // Thread 3 in round 42 writes 3042. Rounds stay below 1000, so no two threads
                // write the same number, and a value from another thread or an earlier round would
                // show.
                DWORD number = static_cast<DWORD>(t * 1000 + round), read = 0, size = sizeof read;
                if (SetDword(key, TEXT("n"), number) != ERROR_SUCCESS ||
                    RegQueryValueExW(key, TEXT("n"), nullptr, nullptr, reinterpret_cast<BYTE*>(&read), &size) !=
                        ERROR_SUCCESS ||
                    read != number || RegCloseKey(key) != ERROR_SUCCESS) {
                    ++failures[t];
                }
            }
        });
    }
    // The counters may be read only after all threads have ended; until then a thread could still
    // be writing its own.
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

} // namespace
} // namespace registry_test
