// The registry's file: where it is, who may read it, that it lasts, and that
// a file which is not a registry is refused and left as it is.
#include "platform/registry/file_fixture.h"
#include "platform/registry/registry_fixture.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <functional>

namespace registry_test {
namespace {

// Checks the registry as a file by pointing CE_REGISTRY_PATH at a path in the fixture's directory
// and calling CeRegistryReopen, which makes the new path count. Registry calls then act on that
// store, while stat, plain reads and a separate SQLite connection look at the file from outside.
// The variable and the open store belong to the whole process, so a test that needs the file
// closed switches to ":memory:" first. Mode answers 0 for a path it cannot examine, which matches
// none of the modes expected here.
unsigned Mode(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

// Runs SQL on a database file with a connection of its own.
void Sql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    // A failed ASSERT returns from this function only; a caller that must stop as well has to
    // check for it, as ASSERT_NO_FATAL_FAILURE does in the refusal test.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

// Fills a registry file with enough keys to span several pages, then closes it.
void MakeRegistry(const std::string& path) {
    setenv("CE_REGISTRY_PATH", path.c_str(), 1);
    ASSERT_EQ(CeRegistryReopen(), ERROR_SUCCESS);
    HKEY base = MakeKey(HKEY_LOCAL_MACHINE, u"Software\\Filler");
    for (int i = 0; i < 200; ++i) {
        // The first letter runs fastest: 0 gives KeyAa, 27 gives KeyBb and 199 gives KeyRh. No two
        // names differ by case alone, so the 200 keys stay distinct.
        std::u16string name = u"Key" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                              std::u16string(1, static_cast<char16_t>(u'a' + i / 26));
        HKEY key = MakeKey(base, name.c_str());
        ASSERT_EQ(SetValue(key, u"Text", REG_SZ, Bytes(u"some text to take room in the pages")), ERROR_SUCCESS);
        RegCloseKey(key);
    }
    RegCloseKey(base);
    // Moving to the in-memory store closes the file, so callers can edit or overwrite it with no
    // registry connection open on it.
    setenv("CE_REGISTRY_PATH", ":memory:", 1);
    ASSERT_EQ(CeRegistryReopen(), ERROR_SUCCESS);
}

TEST_F(RegistryFile, WhatWasWrittenIsThereAfterReopening) {
    ASSERT_EQ(UseRegistry(path_), ERROR_SUCCESS);
    HKEY key = MakeKey(HKEY_CURRENT_USER, u"ControlPanel\\Home");
    ASSERT_EQ(SetValue(key, u"Scheme", REG_SZ, Bytes(u"\\Windows\\blue.xml")), ERROR_SUCCESS);
    RegCloseKey(key);

    // Leaving the file and coming back forces the second opening to read from disk instead of from
    // anything the first one held in memory.
    ASSERT_EQ(UseRegistry(":memory:"), ERROR_SUCCESS);
    ASSERT_EQ(UseRegistry(path_), ERROR_SUCCESS);
    // The key and the value are asked for in another case than they were written in, so matching
    // without regard to case must also work on reloaded data.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"controlpanel\\home", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(GetValue(key, u"SCHEME").data, Bytes(u"\\Windows\\blue.xml"));
    RegCloseKey(key);
}

// Values of the largest size, one after another: the file stops at its
// limit (32 MiB), the call that would take it past answers ERROR_DISK_FULL
// and is not kept, and what came before stays readable.
TEST_F(RegistryFile, ReopeningTheStoreClosesEveryHandle) {
    HKEY key = MakeKey(HKEY_CURRENT_USER, u"Software\\Before");
    ASSERT_EQ(CeRegistryReopen(), ERROR_SUCCESS);
    // A handle from before the reopening is unknown afterwards, not merely stale: even closing it
    // is refused.
    EXPECT_EQ(SetDword(key, u"v", 1), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryFile, GrowsNoFurtherThanItsLimit) {
    ASSERT_EQ(UseRegistry(path_), ERROR_SUCCESS);
    HKEY key = MakeKey(HKEY_CURRENT_USER, u"Software\\Big");
    std::vector<BYTE> data(1024 * 1024, 0x5A);
    int kept = 0;
    LONG status = ERROR_SUCCESS;
    // The bound only ends the loop if no limit is ever met; status is then still ERROR_SUCCESS and
    // the check below fails.
    for (; kept < 100; ++kept) {
        // The second letter changes every 26 values, so value 0 is vAa and value 26 is vAb; each
        // call adds a value and replaces none.
        std::u16string name = u"v" + std::u16string(1, static_cast<char16_t>(u'A' + kept % 26)) +
                              std::u16string(1, static_cast<char16_t>(u'a' + kept / 26));
        status = RegSetValueExW(key, name.c_str(), 0, REG_BINARY, data.data(), static_cast<DWORD>(data.size()));
        if (status != ERROR_SUCCESS) break;
    }
    EXPECT_EQ(status, ERROR_DISK_FULL);
    EXPECT_GE(kept, 20);
    // 32 values of 1 MiB would fill 32 MiB by themselves, so 33 can never fit.
    EXPECT_LT(kept, 33);
    auto size = [](const std::string& path) {
        struct stat info {};
        return stat(path.c_str(), &info) == 0 ? info.st_size : 0;
    };
    EXPECT_LE(size(path_), 33ll << 20);
    // The first value is read twice: here, right after the refused write, and again below once the
    // file has been closed and reopened.
    EXPECT_EQ(GetValue(key, u"vAa").data, data);
    RegCloseKey(key);
    ASSERT_EQ(UseRegistry(":memory:"), ERROR_SUCCESS);
    ASSERT_EQ(UseRegistry(path_), ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Big", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(GetValue(key, u"vAa").data, data);
    RegCloseKey(key);
}

TEST_F(RegistryFile, FileLogAndDirectoriesAreTheOwnersOnlyWhateverTheUmask) {
    // With an empty umask no permission bits are masked off, so the modes seen below are the ones
    // the registry itself asks for.
    mode_t saved = umask(0);
    // Neither directory exists yet, so opening the registry has to make both.
    std::string path = dir_ + "/made/here/registry.sqlite3";
    ASSERT_EQ(UseRegistry(path), ERROR_SUCCESS);
    HKEY key = MakeKey(HKEY_CURRENT_USER, u"Software\\Mode");
    ASSERT_EQ(SetDword(key, u"v", 1), ERROR_SUCCESS);
    RegCloseKey(key);
    umask(saved);

    EXPECT_EQ(Mode(dir_ + "/made"), 0700u);
    EXPECT_EQ(Mode(dir_ + "/made/here"), 0700u);
    EXPECT_EQ(Mode(path), 0600u);
    // SQLite normally removes the -wal and -shm files when the last connection closes, so these
    // checks must come before any switch to another store.
    EXPECT_EQ(Mode(path + "-wal"), 0600u) << "the write-ahead log exists while the registry is open";
    EXPECT_EQ(Mode(path + "-shm"), 0600u);
}

TEST_F(RegistryFile, DefaultLocationFollowsXdgStateHomeThenHome) {
    struct Saved {
        const char* name;
        std::string value;
        // Tells a variable that was unset from one that was set but empty, which the string alone
        // cannot.
        bool set;
    };
    std::vector<Saved> saved;
    for (const char* name : {"HOME", "XDG_STATE_HOME"}) {
        const char* value = std::getenv(name);
        // The value is copied into a string because a later setenv may invalidate the pointer
        // getenv returned.
        saved.push_back({name, value ? value : "", value != nullptr});
    }
    struct Case {
        const char* what;
        const char* registryPath; // null: unset
        const char* stateHome;
        std::string expected;
    };
    const Case cases[] = {
        {"XDG_STATE_HOME", nullptr, "state", "state/quillon-ce/registry.sqlite3"},
        {"empty CE_REGISTRY_PATH counts as unset", "", "state2", "state2/quillon-ce/registry.sqlite3"},
        {"HOME without XDG_STATE_HOME", nullptr, nullptr, "home/.local/state/quillon-ce/registry.sqlite3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // HOME is set in every case, so the first two also show that XDG_STATE_HOME is preferred
        // to it.
        setenv("HOME", (dir_ + "/home").c_str(), 1);
        if (c.stateHome) {
            setenv("XDG_STATE_HOME", (dir_ + "/" + c.stateHome).c_str(), 1);
        } else {
            unsetenv("XDG_STATE_HOME");
        }
        if (c.registryPath) {
            setenv("CE_REGISTRY_PATH", c.registryPath, 1);
        } else {
            unsetenv("CE_REGISTRY_PATH");
        }
        ASSERT_EQ(CeRegistryReopen(), ERROR_SUCCESS);
        std::string expected = dir_ + "/" + c.expected;
        // Each case expects a different directory, so a file left by an earlier case cannot
        // satisfy this one; a missing file gives mode 0.
        EXPECT_EQ(Mode(expected), 0600u);
        EXPECT_EQ(Mode(expected.substr(0, expected.rfind('/'))), 0700u);
    }
    // CE_REGISTRY_PATH is not among the saved variables because TearDown sets it again.
    for (const Saved& s : saved) {
        if (s.set) {
            setenv(s.name, s.value.c_str(), 1);
        } else {
            unsetenv(s.name);
        }
    }
}

TEST_F(RegistryFile, EmptyFileBecomesARegistry) {
    WriteFile(path_, "");
    ASSERT_EQ(UseRegistry(path_), ERROR_SUCCESS);
    EXPECT_EQ(SetDword(HKEY_CURRENT_USER, u"v", 1), ERROR_SUCCESS);
}

TEST_F(RegistryFile, FileThatIsNotARegistryIsRefusedAndLeftAsItIs) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        LONG error;
    };
    const Case cases[] = {
        {"text", [](const std::string& p) { WriteFile(p, "HKEY_CURRENT_USER\\Software = 1\n"); },
         ERROR_NOT_REGISTRY_FILE},
        {"bytes that look like nothing", [](const std::string& p) { WriteFile(p, std::string(8192, '\x5A')); },
         ERROR_NOT_REGISTRY_FILE},
        {"another program's database",
         [](const std::string& p) { Sql(p, "CREATE TABLE songs(title TEXT); INSERT INTO songs VALUES('x');"); },
         ERROR_NOT_REGISTRY_FILE},
        {"a registry of a newer layout",
         [](const std::string& p) {
             // MakeRegistry leaves the file closed, so the statement below runs without a second
             // connection in its way.
             MakeRegistry(p);
             // SQLite stores this number in the file header without using it; the tables stay
             // intact, so the number alone causes the refusal.
             Sql(p, "PRAGMA user_version = 2");
         },
         ERROR_NOT_REGISTRY_FILE},
        {"a registry with a damaged page",
         [](const std::string& p) {
             MakeRegistry(p);
             std::string bytes = ReadFile(p);
             // The damage covers bytes 8192 to 8255, which must lie inside the file. The start of
             // the file is untouched, so it still passes for a registry and the answer is
             // corruption rather than a foreign file.
             ASSERT_GT(bytes.size(), 3 * 4096u);
             bytes.replace(2 * 4096, 64, std::string(64, '\xFF'));
             WriteFile(p, bytes);
         },
         ERROR_REGISTRY_CORRUPT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = dir_ + "/" + std::to_string(&c - cases) + ".sqlite3";
        ASSERT_NO_FATAL_FAILURE(c.make(path));
        // Taken after the file is made and before the registry sees it, so any byte changed by the
        // refused opening or the calls after it shows.
        std::string before = ReadFile(path);

        EXPECT_EQ(UseRegistry(path), c.error);
        HKEY key = HKEY(0x5555u);
        // The refusal lasts: later calls give the same error instead of working on some other
        // store.
        EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\X", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  c.error);
        EXPECT_EQ(key, nullptr);
        EXPECT_EQ(SetDword(HKEY_CURRENT_USER, u"v", 1), c.error);
        EXPECT_EQ(ReadFile(path), before) << "the file was changed";
    }
}

TEST_F(RegistryFile, DirectoryInPlaceOfTheFileIsRefused) {
    std::filesystem::create_directory(path_);
    EXPECT_EQ(UseRegistry(path_), ERROR_ACCESS_DENIED);
    EXPECT_EQ(SetDword(HKEY_CURRENT_USER, u"v", 1), ERROR_ACCESS_DENIED);
    // Nothing may be made inside the directory either.
    EXPECT_TRUE(std::filesystem::is_empty(path_));
}

} // namespace
} // namespace registry_test
