// On Windows a file's kind is told by its handle: a disk file is taken, a
// pipe, a console or a folder is not. The folder check is that the path is
// a folder (its access list is the system's to keep).
#include "host/common/guarded_file.h"

#include "host/common/text.h"

#include <windows.h>

#include <random>

namespace guarded {

namespace {

constexpr DWORD kPiece = 64 * 1024;

// An empty path leaves ": cannot be used (error 5)", which the writing code below appends to its
// own beginning of a message.
std::string Failure(const std::string& path, DWORD error) {
    return path + ": cannot be used (error " + std::to_string(error) + ")";
}

std::string TooLarge(const std::string& path, std::uint64_t limit, std::uint64_t size) {
    return path + ": larger than " + std::to_string(limit) + " bytes (" + std::to_string(size) + ")";
}

// The regular file at `path`, open for reading, and its size; or
// INVALID_HANDLE_VALUE with `result`'s finding and reason set.
HANDLE Open(const std::string& path, ReadResult* result, std::uint64_t* size) {
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself and not its target, so the attribute check
    // below can see and refuse it. The share flags let other programs keep the file open for
    // writing, or rename and delete it, while it is read.
    HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        // A missing folder on the way counts as Absent, just like a missing file.
        result->found = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Found::Absent : Found::Refused;
        // CreateFileW answers "access denied" for a folder when backup semantics are not asked
        // for, so the message names both causes.
        result->why =
            error == ERROR_ACCESS_DENIED ? path + ": cannot be read (a folder, or not allowed)" : Failure(path, error);
        return INVALID_HANDLE_VALUE;
    }
    BY_HANDLE_FILE_INFORMATION info = {};
    // The type is asked first, so a pipe or console is refused without a query for disk file
    // information. That query must succeed before the attributes and size in `info` mean anything.
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
        result->found = Found::Refused;
        result->why = path + ": not a regular file";
        CloseHandle(file);
        return INVALID_HANDLE_VALUE;
    }
    *size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    return file;
}

// `most` of 0 means the whole file, held to `limit`; otherwise at most `most` bytes are read from
// `offset`, whatever the file's size. `found` stays Refused until the last step, so the early
// returns set only `why`.
ReadResult Read(const std::string& path, std::uint64_t offset, std::uint64_t most, std::uint64_t limit) {
    ReadResult result;
    std::uint64_t size = 0;
    HANDLE file = Open(path, &result, &size);
    if (file == INVALID_HANDLE_VALUE) return result;
    if (most == 0 && size > limit) {
        result.why = TooLarge(path, limit, size);
        CloseHandle(file);
        return result;
    }
    // An offset beyond the end is allowed: the first read then gets 0 bytes, and the result is a
    // File without bytes.
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    SetFilePointerEx(file, at, nullptr, FILE_BEGIN);
    // A whole read aims one byte past the limit to notice a file that grew after its size was
    // taken. With the default 16777216 it wants 16777217 bytes; reaching that number means too
    // large, and the check after the loop refuses the file.
    std::uint64_t wanted = most == 0 ? limit + 1 : most;
    char piece[kPiece];
    while (result.bytes.size() < wanted) {
        // The piece size caps each request, so the narrowing to DWORD loses nothing.
        DWORD ask = static_cast<DWORD>(std::min<std::uint64_t>(kPiece, wanted - result.bytes.size()));
        DWORD got = 0;
        if (!::ReadFile(file, piece, ask, &got, nullptr)) {
            result.why = Failure(path, GetLastError());
            CloseHandle(file);
            return result;
        }
        // A successful read of 0 bytes is the end of the file; without this a file shorter than
        // `wanted` would loop forever.
        if (got == 0) break;
        result.bytes.append(piece, got);
    }
    CloseHandle(file);
    if (most == 0 && result.bytes.size() > limit) {
        result.bytes.clear();
        result.why = path + ": larger than " + std::to_string(limit) + " bytes";
        return result;
    }
    result.found = Found::File;
    return result;
}

} // namespace

ReadResult ReadWhole(const std::string& path, std::uint64_t limit, Links) { return Read(path, 0, 0, limit); }

ReadResult ReadPart(const std::string& path, std::uint64_t offset, std::size_t most) {
    // In Read a `most` of 0 stands for the whole file, so 0 is replaced here.
    return Read(path, offset, most == 0 ? 1 : most, 0);
}

// Open fills `*size` as soon as the file is accepted, so it is set even when the answer is Refused
// for being too large.
Found Examine(const std::string& path, std::uint64_t* size, std::string* why, std::uint64_t limit, Links) {
    ReadResult result;
    HANDLE file = Open(path, &result, size);
    if (file == INVALID_HANDLE_VALUE) {
        *why = result.why;
        return result.found;
    }
    CloseHandle(file);
    if (*size <= limit) return Found::File;
    *why = TooLarge(path, limit, *size);
    return Found::Refused;
}

bool WriteBeside(const std::string& path, const std::function<bool(const std::string& part, std::string* why)>& write,
                 std::string* why, unsigned mode) {
    // One generator for each thread, seeded once, so that threads can pick names without a lock.
    static thread_local std::mt19937 random(std::random_device{}());
    std::string part;
    HANDLE file = INVALID_HANDLE_VALUE;
    // A taken name is met with another random one. Other failures, such as a missing folder, also
    // use up the 16 attempts, and the last error is then reported.
    for (int attempt = 0; attempt < 16 && file == INVALID_HANDLE_VALUE; ++attempt) {
        part = path + ".part-" + std::to_string(random() % 1000000);
        // CREATE_NEW fails if the name exists, so a file that is already there is not opened or
        // emptied.
        file = CreateFileW(Wide(part).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    if (file == INVALID_HANDLE_VALUE) {
        *why = "cannot write beside " + path + Failure("", GetLastError());
        return false;
    }
    // The handle was opened without sharing, so it must be closed before `write` can open the file
    // by its name.
    CloseHandle(file);
    bool ok = write(part, why);
    // The part file is in the target's own folder, so this is a rename within it and not a copy.
    // The flag lets it replace an existing target.
    if (ok && !MoveFileExW(Wide(part).c_str(), Wide(path).c_str(), MOVEFILE_REPLACE_EXISTING)) {
        *why = "cannot move " + part + " into place" + Failure("", GetLastError());
        ok = false;
    }
    // Reached after a failed `write` or a failed move; the target has not been replaced in either
    // case.
    if (!ok) DeleteFileW(Wide(part).c_str());
    return ok;
}

bool WriteBeside(const std::string& path, const std::string& bytes, std::string* why, unsigned mode) {
    return WriteBeside(
        path,
        [&bytes](const std::string& part, std::string* failure) {
            // TRUNCATE_EXISTING needs the file to exist, which holds because the other overload
            // has just made it.
            HANDLE file = CreateFileW(Wide(part).c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file == INVALID_HANDLE_VALUE) {
                *failure = Failure(part, GetLastError());
                return false;
            }
            DWORD written = 0;
            // Empty content needs no write, as the file is already empty. Otherwise the count must
            // match too, so a partial write is a failure and the part file is removed.
            bool ok = bytes.empty() ||
                      (::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                       written == bytes.size());
            if (!ok) *failure = Failure(part, GetLastError());
            CloseHandle(file);
            return ok;
        },
        why, mode);
}

int OpenOwnFolder(const std::string& path, std::string* why) {
    WideText wide = Wide(path);
    // The result is not looked at because an existing folder makes this fail as well; the
    // attributes below decide both cases.
    CreateDirectoryW(wide.c_str(), nullptr);
    DWORD attributes = GetFileAttributesW(wide.c_str());
    // A junction or a folder link carries the directory attribute too, so the reparse point is
    // tested separately and refused.
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        *why = path + ": not a folder, and one cannot be made there";
        return -1;
    }
    // No handle is kept open here: 0 only says that the folder was accepted, and CloseFolder has
    // nothing to release.
    return 0;
}

void CloseFolder(int) {}

bool CheckOwnFolder(const std::string& path, std::string* why) { return OpenOwnFolder(path, why) >= 0; }

} // namespace guarded
