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

// What this process may do with the registry file at a path, from the modes
// of the file and of its folder. For files and folders of its own user the
// owner's permission bits decide, also for a process that the system would
// let past them: a registry made read-only stays read-only.
struct FileAccess {
    bool exists = false;   // the file is there
    bool readable = false; // it can be read, or made when it is not there
    bool writable = false; // it can be changed, and its folder can take the journal beside it
    unsigned fileMode = 0; // permission bits; 0 when missing
    unsigned folderMode = 0;

    // "file mode 0400, folder mode 0700", for messages.
    std::string Describe() const;
};

FileAccess ProbeRegistryFile(const std::string& path);

// Makes the missing directories above the file (mode 0700) and the file
// itself, empty with mode 0600, when it does not exist. An existing file is
// not touched. Answers a Win32 error number.
LONG MakeRegistryFile(const std::string& path);

} // namespace ce::registry
