// Where the registry's database lives, and making its file.
#pragma once

#include <windows.h>

#include <string>

namespace ce::registry {

// The in-memory store's name: a private registry that lasts as long as the
// process.
inline constexpr const char* kInMemory = ":memory:";

// CE_REGISTRY_PATH when set and not empty; otherwise
// $XDG_STATE_HOME/quillon-ce/registry.sqlite3, XDG_STATE_HOME defaulting to
// ~/.local/state. Empty when neither is set and the home directory is unknown.
std::string RegistryPath();

// Makes the missing directories above the file (mode 0700) and the file
// itself, empty with mode 0600, when it does not exist. An existing file is
// not touched. Answers a Win32 error number.
LONG MakeRegistryFile(const std::string& path);

} // namespace ce::registry
