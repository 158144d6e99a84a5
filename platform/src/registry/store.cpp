/*
 * The key and value operations each open a Transaction, run cached statements through Cursors and
 * copy the results out; a return before Commit rolls back through the destructor. Keys are rows
 * linked by parent id, 0 marking a root, and both keys and values are looked up by folded name.
 * Store::Open picks the access mode and prepares the schema before a Store exists. SQLite codes
 * travel up to Fail, which turns them into Win32 errors. The connection is opened without SQLite's
 * own mutex and its statements are shared, so calls on one Store must not overlap.
 */
#include "registry/store.h"

#include "core/errors.h"
#include "registry/location.h"
#include "registry/schema.h"

#include <sqlite3.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>

namespace ce::registry {

namespace {

// These numbers index both kStatements and a store's statements_, so their order must follow the
// texts below, with kSqlCount last.
enum Sql : int {
    kBegin,
    kBeginWrite,
    kCommit,
    kRollback,
    kKeyParent,
    kFindChild,
    kInsertKey,
    kHasChild,
    kDeleteValues,
    kDeleteKey,
    kTouchKey,
    kGetValue,
    kSetValue,
    kDeleteValue,
    kSubkeyAt,
    kValueAt,
    kSqlCount
};

constexpr const char* kStatements[] = {
    "BEGIN",
    // A write takes the write lock at once, so that a busy database makes it
    // wait (the busy timeout) instead of failing half-way.
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
    "SELECT parent FROM keys WHERE id = ?1",
    "SELECT id FROM keys WHERE parent = ?1 AND name_folded = ?2",
    "INSERT INTO keys(parent, name, name_folded, written) VALUES(?1, ?2, ?3, ?4)",
    "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1",
    "DELETE FROM vals WHERE key = ?1",
    "DELETE FROM keys WHERE id = ?1",
    "UPDATE keys SET written = ?2 WHERE id = ?1",
    "SELECT type, data FROM vals WHERE key = ?1 AND name_folded = ?2",
    // A value set again keeps its place in the order and its spelling.
    ("INSERT INTO vals(key, name, name_folded, type, data) VALUES(?1, ?2, ?3, ?4, ?5)"
     " ON CONFLICT(key, name_folded) DO UPDATE SET type = excluded.type, data = excluded.data"),
    "DELETE FROM vals WHERE key = ?1 AND name_folded = ?2",
    "SELECT name, written FROM keys WHERE parent = ?1 ORDER BY name_folded LIMIT 1 OFFSET ?2",
    "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY id LIMIT 1 OFFSET ?2",
};
// The array takes its length from its texts, so a missing or extra one stops the build; two
// swapped texts would still pass.
static_assert(std::size(kStatements) == kSqlCount, "one text per statement");

// How long a call waits for another process's write to end.
constexpr int kBusyTimeoutMs = 10000;
// The most a registry file grows to: a change that would take it past this
// fails with ERROR_DISK_FULL and leaves it as it was.
constexpr long long kMaxRegistryBytes = 32ll << 20;

// One second after the 1970 epoch gives 10000000 + 116444736000000000 = 116444736010000000.
std::int64_t FileTimeNow() {
    using namespace std::chrono;
    constexpr std::int64_t kFrom1601To1970 = 116444736000000000LL; // in 100 ns units
    return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100 + kFrom1601To1970;
}

} // namespace

// One use of a prepared statement; the statement is reset when it ends.
class Store::Cursor {
public:
    // A failed Prepare stays in rc_: the Binds then do nothing and Step returns that code, so
    // callers check once, after Step. Two live cursors must not use the same Sql, as they would
    // share one statement.
    Cursor(Store& store, Sql sql) : rc_(store.Prepare(sql, stmt_)) {}
    // A reset keeps the bindings, including pointers into data that may be gone by then, so every
    // use has to bind all parameters of its statement again.
    ~Cursor() {
        if (stmt_) sqlite3_reset(stmt_);
    }
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    Cursor& Bind(int index, std::int64_t number) {
        if (rc_ == SQLITE_OK) rc_ = sqlite3_bind_int64(stmt_, index, number);
        return *this;
    }
    // SQLITE_STATIC makes SQLite keep the pointer without copying, so the text must stay alive and
    // unchanged until the last Step.
    Cursor& Bind(int index, const std::string& text) {
        if (rc_ == SQLITE_OK)
            rc_ = sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
        return *this;
    }
    Cursor& BindBytes(int index, const BYTE* data, DWORD size) {
        static const BYTE none = 0; // a null pointer would bind NULL, not an empty blob
        if (rc_ == SQLITE_OK) rc_ = sqlite3_bind_blob64(stmt_, index, size ? data : &none, size, SQLITE_STATIC);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or the failure.
    int Step() { return rc_ == SQLITE_OK ? sqlite3_step(stmt_) : rc_; }

    std::int64_t Number(int column) const { return sqlite3_column_int64(stmt_, column); }
    std::string Text(int column) const {
        // The text is fetched before its size because the fetch may convert the column, and the
        // size must be that of the converted form. Taking the size also keeps embedded nulls.
        const unsigned char* text = sqlite3_column_text(stmt_, column);
        return text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(stmt_, column))
                    : std::string();
    }
    std::vector<BYTE> Bytes(int column) const {
        // SQLite returns a null pointer for an empty blob, which becomes an empty vector here.
        const BYTE* data = static_cast<const BYTE*>(sqlite3_column_blob(stmt_, column));
        return data ? std::vector<BYTE>(data, data + sqlite3_column_bytes(stmt_, column)) : std::vector<BYTE>();
    }

private:
    // Must be declared before rc_: the constructor initialises rc_ with a call that fills stmt_,
    // and in the other order the null initialiser would then wipe the pointer.
    sqlite3_stmt* stmt_ = nullptr;
    int rc_;
};

// One transaction; rolled back unless committed.
class Store::Transaction {
public:
    // A write on a read-only store never reaches SQLite; it gets SQLITE_READONLY here, which Begun
    // passes to Fail. BEGIN yields no row, so SQLITE_DONE is its success.
    Transaction(Store& store, bool write) : store_(store) {
        rc_ = write && store.readOnly_ ? SQLITE_READONLY : Cursor(store, write ? kBeginWrite : kBegin).Step();
        open_ = rc_ == SQLITE_DONE;
    }
    // Cursors declared after the transaction are destroyed first, so their statements are reset
    // before the ROLLBACK. Reads that return without Commit end here too, with nothing to undo.
    ~Transaction() {
        if (open_) Cursor(store_, kRollback).Step();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Check this before the first statement: with no transaction open, SQLite would commit each
    // statement on its own.
    LONG Begun() { return open_ ? ERROR_SUCCESS : store_.Fail(rc_); }
    LONG Commit() {
        int rc = Cursor(store_, kCommit).Step();
        if (rc != SQLITE_DONE) return store_.Fail(rc);
        // Cleared only after success. A COMMIT that fails, for instance because the database is
        // busy, can leave the transaction open, and the destructor then ends it.
        open_ = false;
        return ERROR_SUCCESS;
    }

private:
    Store& store_;
    int rc_;
    bool open_;
};

void ReportUnusable(const std::string& path, LONG error) {
    static std::atomic<bool> reported{false};
    // exchange tests and sets in one step, so of two threads arriving together one prints. The
    // flag ignores path and error: after one report, a different file with a different fault
    // prints nothing.
    if (reported.exchange(true)) return;
    std::string what = error == ERROR_NOT_REGISTRY_FILE  ? "is not a registry file (or one of another layout)"
                       : error == ERROR_REGISTRY_CORRUPT ? "is damaged"
                       : error == ERROR_ACCESS_DENIED
                           ? "cannot be used with its permissions (" + ProbeRegistryFile(path).Describe() + ")"
                           : "cannot be used";
    std::fprintf(stderr, "ceplatform: the registry %s %s (error %d); it is left as it is\n", path.c_str(), what.c_str(),
                 static_cast<int>(error));
}

void ReportReadOnly(const std::string& path) {
    // A flag of its own, so an earlier ReportUnusable does not silence this message.
    static std::atomic<bool> reported{false};
    if (reported.exchange(true)) return;
    std::fprintf(stderr,
                 "ceplatform: the registry %s is read-only (%s): it is read, and changes to it are refused "
                 "(error %d)\n",
                 path.c_str(), ProbeRegistryFile(path).Describe().c_str(), static_cast<int>(ERROR_ACCESS_DENIED));
}

namespace {

long long PageSize(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    // The fallback also keeps the division in Store::Open from dividing by zero.
    long long size = 4096;
    if (sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        size = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return size > 0 ? size : 4096;
}

// The URI that opens a file read-only and unchanged: immutable, so that
// SQLite neither locks it nor makes a journal or shared-memory file beside it.
std::string ReadOnlyUri(const std::string& path) {
    // Characters such as '?', '#' and '%' have a meaning in a URI and would cut or change the
    // path. "/a b?c" becomes "file:/a%20b%3Fc", the space 0x20 giving the digits 2 and 0.
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
            uri.push_back(static_cast<char>(c));
        } else {
            uri += {'%', kHex[c >> 4], kHex[c & 15]};
        }
    }
    return uri + "?mode=ro&immutable=1";
}

} // namespace

// out is assigned in the last step, so a failed open leaves the caller's pointer as it was.
LONG Store::Open(const std::string& path, std::unique_ptr<Store>& out) {
    bool inMemory = path == kInMemory;
    if (path.empty()) return ERROR_ENVVAR_NOT_FOUND; // no CE_REGISTRY_PATH and no home directory
    // A file that this process may read but not change (by its mode or its
    // folder's) is opened read-only and left exactly as it is.
    bool readOnly = false;
    if (!inMemory) {
        FileAccess access = ProbeRegistryFile(path);
        if (!access.readable) return ERROR_ACCESS_DENIED;
        readOnly = !access.writable;
        if (!readOnly) {
            if (LONG error = MakeRegistryFile(path)) return error;
        }
    }
    sqlite3* db = nullptr;
    int rc = readOnly ? sqlite3_open_v2(ReadOnlyUri(path).c_str(), &db,
                                        SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr)
                      : sqlite3_open_v2(path.c_str(), &db,
                                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // SQLite usually hands back a connection even when the open fails, and it must be closed. The
    // system error is read first, as it belongs to that connection. The mask reduces an extended
    // code to its primary one: 526 & 0xFF = 14, SQLITE_CANTOPEN.
    if (rc != SQLITE_OK) {
        int err = db ? sqlite3_system_errno(db) : 0;
        sqlite3_close_v2(db);
        return (rc & 0xFF) == SQLITE_CANTOPEN && err ? static_cast<LONG>(ErrorFromErrno(err)) : ErrorFromSqlite(rc);
    }
    sqlite3_extended_result_codes(db, 1);
    // Set before PrepareSchema, so that its statements also wait for a lock held by another
    // process.
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    if (LONG error = PrepareSchema(db)) {
        // Nothing is written into a file that is not a usable registry, not
        // even the checkpoint of a write-ahead log that it came with.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_close_v2(db);
        return error;
    }
    if (!inMemory && !readOnly) {
        // The write-ahead log lets several processes read while one writes.
        // Where it cannot be had, the rollback journal with the busy timeout
        // is as safe, only slower. The log and the shared-memory file take
        // the file's mode.
        sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    }
    // With the write-ahead log this syncs at checkpoints instead of at each commit: a power loss
    // may drop the latest commits but does not corrupt the file.
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    // The limit counts pages: 33554432 bytes / 4096 = 8192 pages. It belongs to the connection and
    // is not stored in the file, so each open sets it. SQLite does not lower it below the current
    // size of the file.
    sqlite3_exec(db, ("PRAGMA max_page_count=" + std::to_string(kMaxRegistryBytes / PageSize(db))).c_str(), nullptr,
                 nullptr, nullptr);
    // The constructor is private, so std::make_unique cannot call it. From here the Store owns db.
    out.reset(new Store(db, path, readOnly));
    return ERROR_SUCCESS;
}

Store::Store(sqlite3* db, std::string path, bool readOnly)
    : db_(db), path_(std::move(path)), readOnly_(readOnly), statements_(kSqlCount, nullptr) {}

Store::~Store() {
    // Statements go before the connection, since sqlite3_close_v2 keeps it alive while any remain.
    // Finalizing a null entry, one never used, does nothing.
    for (sqlite3_stmt* stmt : statements_) sqlite3_finalize(stmt);
    sqlite3_close_v2(db_);
}

// A null slot means not prepared yet. After a failure the slot stays null, so the next use tries
// again.
int Store::Prepare(int sql, sqlite3_stmt*& stmt) {
    if (!statements_[sql]) {
        int rc = sqlite3_prepare_v3(db_, kStatements[sql], -1, SQLITE_PREPARE_PERSISTENT, &statements_[sql], nullptr);
        if (rc != SQLITE_OK) return rc;
    }
    stmt = statements_[sql];
    return SQLITE_OK;
}

LONG Store::Fail(int rc) {
    LONG error = ErrorFromSqlite(rc);
    if (error == ERROR_REGISTRY_CORRUPT || error == ERROR_NOT_REGISTRY_FILE) ReportUnusable(path_, error);
    // The plain code compared here is the one that the Transaction constructor supplies for a
    // refused write.
    if (rc == SQLITE_READONLY && readOnly_) ReportReadOnly(path_);
    return error;
}

LONG Store::Exists(std::int64_t key, std::int64_t& parent) {
    Cursor query(*this, kKeyParent);
    int rc = query.Bind(1, key).Step();
    // An id can outlive its row, for instance in an open handle whose key another process has
    // deleted.
    if (rc == SQLITE_DONE) return ERROR_KEY_DELETED;
    if (rc != SQLITE_ROW) return Fail(rc);
    parent = query.Number(0);
    return ERROR_SUCCESS;
}

LONG Store::FindChild(std::int64_t parent, const Name& name, std::int64_t& child) {
    Cursor query(*this, kFindChild);
    int rc = query.Bind(1, parent).Bind(2, name.folded).Step();
    if (rc == SQLITE_DONE) return ERROR_FILE_NOT_FOUND;
    if (rc != SQLITE_ROW) return Fail(rc);
    child = query.Number(0);
    return ERROR_SUCCESS;
}

// A missing name is no error here; callers compare depth with path.size(). If two of three names
// exist, depth is 2 and key is the second one's row. The base is checked first, so even an empty
// path fails for a deleted base.
LONG Store::Walk(std::int64_t base, const std::vector<Name>& path, std::size_t& depth, std::int64_t& key) {
    std::int64_t parent;
    if (LONG error = Exists(base, parent)) return error;
    key = base;
    for (depth = 0; depth < path.size(); ++depth) {
        std::int64_t child;
        LONG error = FindChild(key, path[depth], child);
        if (error == ERROR_FILE_NOT_FOUND) break;
        if (error) return error;
        key = child;
    }
    return ERROR_SUCCESS;
}

// For a key directly below a root, the first lookup yields the root's id and the second yields 0,
// so level ends as 1.
LONG Store::Level(std::int64_t key, std::size_t& level) {
    for (level = 0;; ++level) {
        std::int64_t parent;
        if (LONG error = Exists(key, parent)) return error;
        if (parent == 0) return ERROR_SUCCESS;
        key = parent;
    }
}

LONG Store::Touch(std::int64_t key) {
    int rc = Cursor(*this, kTouchKey).Bind(1, key).Bind(2, FileTimeNow()).Step();
    if (rc != SQLITE_DONE) return Fail(rc);
    // An UPDATE that matches no row still ends in SQLITE_DONE, so the change count is what reveals
    // a deleted key. SetValue and DeleteValue rely on this as their existence check.
    return sqlite3_changes(db_) ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

LONG Store::OpenKey(std::int64_t base, const std::vector<Name>& path, std::int64_t& key) {
    Transaction transaction(*this, false);
    if (LONG error = transaction.Begun()) return error;
    std::size_t depth;
    std::int64_t found;
    if (LONG error = Walk(base, path, depth, found)) return error;
    if (depth < path.size()) return ERROR_FILE_NOT_FOUND;
    key = found;
    return transaction.Commit();
}

LONG Store::CreateKey(std::int64_t base, const std::vector<Name>& path, std::int64_t& key, bool& created) {
    Transaction transaction(*this, true);
    if (LONG error = transaction.Begun()) return error;
    std::size_t depth;
    std::int64_t found;
    if (LONG error = Walk(base, path, depth, found)) return error;
    // The depth limit concerns new keys alone. From a root, with three of five names found, found
    // is at level 3 and 3 + 2 = 5 is compared with kMaxKeyLevels.
    if (depth < path.size()) {
        std::size_t level;
        if (LONG error = Level(found, level)) return error;
        if (level + (path.size() - depth) > kMaxKeyLevels) return ERROR_BAD_PATHNAME;
    }
    std::int64_t now = FileTimeNow();
    for (std::size_t i = depth; i < path.size(); ++i) {
        int rc =
            Cursor(*this, kInsertKey).Bind(1, found).Bind(2, path[i].text).Bind(3, path[i].folded).Bind(4, now).Step();
        if (rc != SQLITE_DONE) return Fail(rc);
        // Each new row is the parent of the next, so its id is read before another insert replaces
        // it. If a later insert fails, the rollback removes the earlier rows too.
        found = sqlite3_last_insert_rowid(db_);
    }
    // The outputs are set after the commit, so the caller never receives the id of a row that was
    // rolled back.
    if (LONG error = transaction.Commit()) return error;
    key = found;
    created = depth < path.size();
    return ERROR_SUCCESS;
}

LONG Store::DeleteKey(std::int64_t base, const std::vector<Name>& path) {
    Transaction transaction(*this, true);
    if (LONG error = transaction.Begun()) return error;
    std::size_t depth;
    std::int64_t key, parent;
    if (LONG error = Walk(base, path, depth, key)) return error;
    if (depth < path.size()) return ERROR_FILE_NOT_FOUND;
    if (LONG error = Exists(key, parent)) return error;
    if (parent == 0) return ERROR_ACCESS_DENIED; // a root
    // The write lock is already held, so no other process can add a subkey between this check and
    // the deletes.
    int rc = Cursor(*this, kHasChild).Bind(1, key).Step();
    if (rc == SQLITE_ROW) return ERROR_ACCESS_DENIED;
    if (rc != SQLITE_DONE) return Fail(rc);
    rc = Cursor(*this, kDeleteValues).Bind(1, key).Step();
    if (rc == SQLITE_DONE) rc = Cursor(*this, kDeleteKey).Bind(1, key).Step();
    if (rc != SQLITE_DONE) return Fail(rc);
    return transaction.Commit();
}

LONG Store::GetValue(std::int64_t key, const Name& name, StoredValue& value) {
    Transaction transaction(*this, false);
    if (LONG error = transaction.Begun()) return error;
    Cursor query(*this, kGetValue);
    int rc = query.Bind(1, key).Bind(2, name.folded).Step();
    // No row means either a missing value or a missing key; Exists tells them apart within the
    // same transaction.
    if (rc == SQLITE_DONE) {
        std::int64_t parent;
        LONG error = Exists(key, parent);
        return error ? error : ERROR_FILE_NOT_FOUND;
    }
    if (rc != SQLITE_ROW) return Fail(rc);
    value.type = static_cast<DWORD>(query.Number(0));
    value.data = query.Bytes(1);
    return ERROR_SUCCESS;
}

LONG Store::SetValue(std::int64_t key, const Name& name, DWORD type, const BYTE* data, DWORD size) {
    Transaction transaction(*this, true);
    if (LONG error = transaction.Begun()) return error;
    // Runs before the insert so that no value is stored under a deleted key. If the insert fails,
    // the new write time is rolled back with it.
    if (LONG error = Touch(key)) return error;
    int rc = Cursor(*this, kSetValue)
                 .Bind(1, key)
                 .Bind(2, name.text)
                 .Bind(3, name.folded)
                 .Bind(4, static_cast<std::int64_t>(type))
                 .BindBytes(5, data, size)
                 .Step();
    if (rc != SQLITE_DONE) return Fail(rc);
    return transaction.Commit();
}

LONG Store::DeleteValue(std::int64_t key, const Name& name) {
    Transaction transaction(*this, true);
    if (LONG error = transaction.Begun()) return error;
    if (LONG error = Touch(key)) return error;
    int rc = Cursor(*this, kDeleteValue).Bind(1, key).Bind(2, name.folded).Step();
    if (rc != SQLITE_DONE) return Fail(rc);
    // The count is that of the DELETE, the latest change, not of Touch. Returning here rolls back,
    // so deleting an absent value leaves the key's write time unchanged.
    if (sqlite3_changes(db_) == 0) return ERROR_FILE_NOT_FOUND;
    return transaction.Commit();
}

// The caller owns the cursor, so the row is still current for reading after this returns. Widening
// the index keeps 4294967295 a large offset; as a 32-bit int it would be -1, which SQLite treats
// as 0, the first item.
LONG Store::StepToItem(Cursor& query, std::int64_t key, DWORD index) {
    int rc = query.Bind(1, key).Bind(2, static_cast<std::int64_t>(index)).Step();
    if (rc == SQLITE_DONE) {
        std::int64_t parent;
        LONG error = Exists(key, parent);
        return error ? error : ERROR_NO_MORE_ITEMS;
    }
    return rc == SQLITE_ROW ? ERROR_SUCCESS : Fail(rc);
}

// Each call counts afresh: if subkey 0 is deleted between calls, the former subkey 1 moves to 0
// and a caller going on to index 1 skips it.
LONG Store::SubkeyAt(std::int64_t key, DWORD index, std::string& name, std::int64_t& written) {
    Transaction transaction(*this, false);
    if (LONG error = transaction.Begun()) return error;
    Cursor query(*this, kSubkeyAt);
    if (LONG error = StepToItem(query, key, index)) return error;
    name = query.Text(0);
    written = query.Number(1);
    return ERROR_SUCCESS;
}

LONG Store::ValueAt(std::int64_t key, DWORD index, std::string& name, StoredValue& value) {
    Transaction transaction(*this, false);
    if (LONG error = transaction.Begun()) return error;
    Cursor query(*this, kValueAt);
    if (LONG error = StepToItem(query, key, index)) return error;
    // Column numbers follow the SELECT list of kValueAt and must change with it.
    name = query.Text(0);
    value.type = static_cast<DWORD>(query.Number(1));
    value.data = query.Bytes(2);
    return ERROR_SUCCESS;
}

} // namespace ce::registry
