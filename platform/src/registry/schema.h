// The registry's tables: recognising a registry database and laying out a
// new one.
#pragma once

#include <windows.h>

#include <cstdint>

struct sqlite3;

namespace ce::registry {

// Rows of the four roots in the keys table.
inline constexpr std::int64_t kClassesRootKey = 1;
inline constexpr std::int64_t kCurrentUserKey = 2;
inline constexpr std::int64_t kLocalMachineKey = 3;
inline constexpr std::int64_t kUsersKey = 4;

// Makes sure the connection's database is a registry of this layout. An
// empty database gets the tables and the roots, in one transaction; any
// other database is only read. Answers ERROR_SUCCESS, ERROR_NOT_REGISTRY_FILE
// (not a database, another program's database, or another layout version),
// ERROR_REGISTRY_CORRUPT (the integrity check failed) or another translated
// SQLite failure.
LONG PrepareSchema(sqlite3* db);

} // namespace ce::registry
