// Files at paths that a person or another account can shape: a folder the
// user names, a state folder, a file the player writes. Reading one never
// waits (a pipe or a device is refused, not opened for good), never follows
// a link at the last step, takes regular files only and at most
// kLargestGuardedFile bytes, in bounded pieces. Writing one goes to a new
// file beside the target (made exclusively, never through a link) that is
// moved into place whole. A folder that others may write is refused.
//
// One implementation per system: guarded_file_posix.cpp (built into the
// platform stand-in, whose desktop folder is checked the same way) and
// guarded_file_windows.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace guarded {

// The most that any of these programs reads of one such file.
constexpr std::uint64_t kLargestGuardedFile = 16ull << 20;

enum class Found { File, Absent, Refused };

struct ReadResult {
    Found found = Found::Refused;
    std::string bytes; // with File: the bytes read
    std::string why;   // with Refused: why, naming the path ("P: a folder, not a file")
};

// Whether a link at the last step of the path is refused (files in a
// program's own folders) or followed and its target checked (a file that
// the user names on the command line).
enum class Links { Refuse, Follow };

// The whole file (ReadWhole), or at most `most` bytes of it from `offset`
// on (a file shorter than `offset` gives no bytes). Refused: not a regular
// file, a link, larger than `limit`, or not readable.
ReadResult ReadWhole(const std::string& path, std::uint64_t limit = kLargestGuardedFile, Links links = Links::Refuse);
ReadResult ReadPart(const std::string& path, std::uint64_t offset, std::size_t most);

// What ReadWhole would find, without reading: File with its size, Absent,
// or Refused with `why`.
Found Examine(const std::string& path, std::uint64_t* size, std::string* why, std::uint64_t limit = kLargestGuardedFile,
              Links links = Links::Refuse);

// Writes `path` through a new file beside it: `write` is given that file's
// name, fills it, and answers whether it did (setting `why` if not). The
// new file is then moved over `path`, or removed. `mode` is the file's
// permission bits.
bool WriteBeside(const std::string& path, const std::function<bool(const std::string& part, std::string* why)>& write,
                 std::string* why, unsigned mode = 0600);
// The same with the bytes given.
bool WriteBeside(const std::string& path, const std::string& bytes, std::string* why, unsigned mode = 0600);

// A folder of this user's that no one else may write, made owner-only
// (with any missing folders above it) when it does not exist. The mode of
// one that exists is never changed. Answers an open handle of it (a file
// descriptor on POSIX; close it with CloseFolder) or -1 with `why` set,
// naming the path and, where the user can mend it, how.
int OpenOwnFolder(const std::string& path, std::string* why);
void CloseFolder(int folder);
// OpenOwnFolder, and closed again.
bool CheckOwnFolder(const std::string& path, std::string* why);

#ifndef _WIN32
// ReadWhole of `name` in an open folder; with `ownOnly`, a file of another
// user is refused too.
ReadResult ReadWholeIn(int folder, const std::string& name, std::uint64_t limit, bool ownOnly);
#endif

} // namespace guarded
