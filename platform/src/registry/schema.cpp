#include "registry/schema.h"

#include "core/errors.h"

#include <sqlite3.h>

#include <string_view>

namespace ce::registry {

namespace {

// Written into the database header: the application id says "this is a
// registry", the user version which layout of the tables it has.
constexpr int kApplicationId = 0x43455247; // "CERG"
constexpr int kLayoutVersion = 1;

// Key names are kept as given; name_folded is the form they are compared in
// (names.h). Values keep their type and their bytes exactly as set; value
// order is the order of creation (the rowid). written is the last write
// time of a key, in FILETIME units.
constexpr const char* kLayout = R"sql(
CREATE TABLE keys(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  parent INTEGER NOT NULL,
  name TEXT NOT NULL,
  name_folded TEXT NOT NULL,
  written INTEGER NOT NULL DEFAULT 0,
  UNIQUE(parent, name_folded));
CREATE TABLE vals(
  id INTEGER PRIMARY KEY,
  key INTEGER NOT NULL,
  name TEXT NOT NULL,
  name_folded TEXT NOT NULL,
  type INTEGER NOT NULL,
  data BLOB NOT NULL,
  UNIQUE(key, name_folded));
CREATE INDEX vals_by_key ON vals(key);
INSERT INTO keys(id, parent, name, name_folded) VALUES
  (1, 0, 'HKEY_CLASSES_ROOT', 'HKEY_CLASSES_ROOT'),
  (2, 0, 'HKEY_CURRENT_USER', 'HKEY_CURRENT_USER'),
  (3, 0, 'HKEY_LOCAL_MACHINE', 'HKEY_LOCAL_MACHINE'),
  (4, 0, 'HKEY_USERS', 'HKEY_USERS');
PRAGMA application_id = 1128616519;
PRAGMA user_version = 1;
)sql";
static_assert(kApplicationId == 1128616519 && kLayoutVersion == 1, "kLayout writes these numbers");

struct Header {
    int applicationId = 0;
    int layoutVersion = 0;
    int objects = 0;

    bool Empty() const { return applicationId == 0 && layoutVersion == 0 && objects == 0; }
};

int ReadHeader(sqlite3* db, Header& header) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db,
                                "SELECT (SELECT application_id FROM pragma_application_id),"
                                " (SELECT user_version FROM pragma_user_version),"
                                " (SELECT count(*) FROM sqlite_schema)",
                                -1, &stmt, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        header.applicationId = sqlite3_column_int(stmt, 0);
        header.layoutVersion = sqlite3_column_int(stmt, 1);
        header.objects = sqlite3_column_int(stmt, 2);
        rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    return rc;
}

// Lays out an empty database. Another process may be doing the same: the
// header is read again inside the write transaction, and only the first one
// lays out the tables.
int LayOut(sqlite3* db, Header& header) {
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = ReadHeader(db, header);
    if (rc == SQLITE_OK && header.Empty()) {
        rc = sqlite3_exec(db, kLayout, nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) rc = ReadHeader(db, header);
    }
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return rc;
}

int QuickCheck(sqlite3* db, bool& sound) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        const unsigned char* verdict = sqlite3_column_text(stmt, 0);
        sound = verdict && std::string_view(reinterpret_cast<const char*>(verdict)) == "ok";
        rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    return rc;
}

} // namespace

LONG PrepareSchema(sqlite3* db) {
    Header header;
    int rc = ReadHeader(db, header);
    if (rc == SQLITE_OK && header.Empty()) rc = LayOut(db, header);
    if (rc != SQLITE_OK) return ErrorFromSqlite(rc);
    if (header.applicationId != kApplicationId || header.layoutVersion != kLayoutVersion)
        return ERROR_NOT_REGISTRY_FILE;
    bool sound = false;
    rc = QuickCheck(db, sound);
    if (rc != SQLITE_OK) return ErrorFromSqlite(rc);
    return sound ? ERROR_SUCCESS : ERROR_REGISTRY_CORRUPT;
}

} // namespace ce::registry
