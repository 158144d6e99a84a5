// The registry's database: one SQLite connection and the operations of the
// Reg* calls on key rows. Every operation is one transaction and reads the
// database afresh, so changes made by other processes are seen at once.
// A Store is not safe for use from several threads at once; the session
// (session.h) serialises the calls.
#pragma once

#include "registry/names.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ce::registry {

// A value as stored: its type and its bytes, exactly as they were set.
struct StoredValue {
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

class Store {
public:
    // Opens the registry at path (kInMemory for a private in-memory one). A
    // new or empty file becomes an empty registry; a file that is not a
    // registry is refused and left as it is. A file that may be read but not
    // changed (ProbeRegistryFile) is opened read-only: it is never changed,
    // nothing is made beside it, and every write answers ERROR_ACCESS_DENIED.
    // Answers a Win32 error number.
    static LONG Open(const std::string& path, std::unique_ptr<Store>& out);
    virtual ~Store();

    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // The file it was opened from, kInMemory for an in-memory one.
    const std::string& path() const { return path_; }

    // The key at path below base. ERROR_FILE_NOT_FOUND when a name on the
    // path is missing, ERROR_KEY_DELETED when base is gone.
    LONG OpenKey(std::int64_t base, const std::vector<Name>& path, std::int64_t& key);
    // The same, making the missing keys on the way; created tells whether
    // the last one is new. A key deeper than kMaxKeyLevels below its root is
    // refused with ERROR_BAD_PATHNAME.
    LONG CreateKey(std::int64_t base, const std::vector<Name>& path, std::int64_t& key, bool& created);
    // Deletes the key at path below base, with its values. A key that has
    // subkeys, and a root, are refused with ERROR_ACCESS_DENIED.
    LONG DeleteKey(std::int64_t base, const std::vector<Name>& path);

    LONG GetValue(std::int64_t key, const Name& name, StoredValue& value);
    LONG SetValue(std::int64_t key, const Name& name, DWORD type, const BYTE* data, DWORD size);
    LONG DeleteValue(std::int64_t key, const Name& name);

    // The index-th subkey in order of folded names, and its last write time
    // (FILETIME units); ERROR_NO_MORE_ITEMS past the last one.
    LONG SubkeyAt(std::int64_t key, DWORD index, std::string& name, std::int64_t& written);
    // The index-th value in order of creation; ERROR_NO_MORE_ITEMS past the
    // last one.
    LONG ValueAt(std::int64_t key, DWORD index, std::string& name, StoredValue& value);

private:
    class Cursor;
    class Transaction;

    Store(sqlite3* db, std::string path, bool readOnly);

    // A prepared statement, made on first use and kept.
    int Prepare(int sql, sqlite3_stmt*& stmt);
    // Translates an SQLite failure; reports a damaged file once.
    LONG Fail(int rc);

    LONG Exists(std::int64_t key, std::int64_t& parent);
    LONG FindChild(std::int64_t parent, const Name& name, std::int64_t& child);
    // Follows path from base as far as it exists: depth names were found,
    // and key is the last key found.
    LONG Walk(std::int64_t base, const std::vector<Name>& path, std::size_t& depth, std::int64_t& key);
    // How many levels below its root the key is (a root is at level 0).
    LONG Level(std::int64_t key, std::size_t& level);
    LONG Touch(std::int64_t key);
    // Steps an enumeration query to the item at index of key. Past the last
    // item the answer is ERROR_NO_MORE_ITEMS, or the error of a key that is
    // gone.
    LONG StepToItem(Cursor& query, std::int64_t key, DWORD index);

    sqlite3* db_;
    std::string path_;
    bool readOnly_; // every write is refused with ERROR_ACCESS_DENIED
    std::vector<sqlite3_stmt*> statements_;
};

// One line on stderr about a registry file that cannot be used, the first
// time this happens in the process.
void ReportUnusable(const std::string& path, LONG error);
// One line on stderr, the first time a change to a read-only registry is
// refused in the process.
void ReportReadOnly(const std::string& path);

} // namespace ce::registry
