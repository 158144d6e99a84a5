/*
 * Reads and writes files through descriptors, so that the checks apply to the very file that was
 * opened and not to whatever the path names a moment later. The reading calls open without
 * waiting, then hand the descriptor to ReadOpen, which checks kind, owner and size, reads in
 * pieces and closes it. Writing fills a temporary file in the target's folder and renames it over
 * the target, removing it on failure. Folders are made if missing, opened, and then judged by
 * owner and mode. Failures come back as a message that names the path.
 */
#include "guarded_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace guarded {

namespace {

// The size of the buffer on the stack; a larger file takes several reads.
constexpr std::size_t kPiece = 64 * 1024;

// Four digits with leading zeros, as chmod takes them: 0775 is shown as "0775". The caller masks
// the mode with 07777, so the text fits the buffer.
std::string Octal(unsigned mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", mode);
    return text;
}

// ELOOP is what open gives when O_NOFOLLOW meets a link at the last step, so it gets a plainer
// text than strerror's.
std::string Errno(const std::string& path, int error) {
    if (error == ELOOP) return path + ": a symbolic link, not a file";
    if (error == ENXIO) return path + ": a pipe or a device, not a file";
    return path + ": " + std::strerror(error);
}

// Why the open file cannot be read as a regular file of at most `limit`
// bytes (empty when it can).
std::string Refusal(const std::string& path, const struct stat& st, std::uint64_t limit, bool ownOnly) {
    // A pipe with no writer opens at once under O_NONBLOCK, so it is turned away here, by its
    // kind, rather than by open.
    if (S_ISDIR(st.st_mode)) return path + ": a folder, not a file";
    if (!S_ISREG(st.st_mode)) return path + ": a pipe, socket or device, not a file";
    if (ownOnly && st.st_uid != geteuid()) return path + ": belongs to another user";
    // A file of exactly `limit` bytes is still taken.
    if (static_cast<std::uint64_t>(st.st_size) > limit)
        return path + ": larger than " + std::to_string(limit) + " bytes (" + std::to_string(st.st_size) + ")";
    return "";
}

// Takes over `fd` and closes it on every return. `most` of 0 means a whole read bounded by
// `limit`; any other value means a part, for which `limit` is not used. `found` starts as Refused
// and becomes File only at the end, so an early return needs to set just the reason.
ReadResult ReadOpen(int fd, const std::string& path, std::uint64_t offset, std::uint64_t most, std::uint64_t limit,
                    bool ownOnly) {
    ReadResult result;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        result.why = Errno(path, errno);
        close(fd);
        return result;
    }
    // A whole read is bounded by the file's size; a part may be taken of a
    // file of any size (a log that grows).
    result.why = Refusal(path, st, most == 0 ? limit : UINT64_MAX, ownOnly);
    if (!result.why.empty()) {
        close(fd);
        return result;
    }
    std::uint64_t wanted = most == 0 ? limit : most;
    // Seeking past the end is no error; the first read then gives 0 and the result is a File with
    // no bytes.
    if (offset > 0 && lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
        result.why = Errno(path, errno);
        close(fd);
        return result;
    }
    char piece[kPiece];
    for (;;) {
        // With a limit of 100000, a whole read asks for 65536 and then 34465, so a file that grew
        // reaches 100001 bytes and is refused below. A part of 100000 asks for 65536, then 34464,
        // then 0, which ends the loop.
        std::uint64_t room = wanted - result.bytes.size();
        // One byte past the limit of a whole read shows that the file grew.
        std::size_t ask = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, most == 0 ? room + 1 : room));
        if (ask == 0) break;
        ssize_t got = read(fd, piece, ask);
        // A signal interrupted the read before any byte came; nothing is lost by asking again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            result.why = Errno(path, errno);
            close(fd);
            return result;
        }
        if (got == 0) break;
        result.bytes.append(piece, static_cast<std::size_t>(got));
        if (most == 0 && result.bytes.size() > limit) {
            result.why = path + ": larger than " + std::to_string(limit) + " bytes";
            // Cleared so that a refused file does not hand back a truncated beginning.
            result.bytes.clear();
            close(fd);
            return result;
        }
    }
    close(fd);
    result.found = Found::File;
    return result;
}

int OpenForReading(const std::string& path, ReadResult* result, Links links = Links::Refuse) {
    // O_NONBLOCK keeps open from waiting for a pipe's writer, O_NOCTTY keeps a terminal from
    // becoming the process's controlling one, and O_CLOEXEC keeps the descriptor out of programs
    // started later.
    int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (links == Links::Refuse ? O_NOFOLLOW : 0);
    int fd = open(path.c_str(), flags);
    if (fd < 0) {
        // Only ENOENT counts as Absent; a path through something that is not a folder (ENOTDIR) is
        // Refused.
        result->found = errno == ENOENT ? Found::Absent : Found::Refused;
        result->why = Errno(path, errno);
    }
    return fd;
}

// Makes every missing folder of the path, owner-only; answers whether the
// last one is new.
bool MakeFolders(const std::string& path) {
    // The search starts at 1 to skip a leading slash: "/a/b/c" makes "/a" and "/a/b" here and
    // "/a/b/c" below. Results are ignored since most often the folder exists; a real failure shows
    // when OpenOwnFolder opens the path.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0700);
    return mkdir(path.c_str(), 0700) == 0;
}

} // namespace

ReadResult ReadWhole(const std::string& path, std::uint64_t limit, Links links) {
    ReadResult result;
    int fd = OpenForReading(path, &result, links);
    return fd < 0 ? result : ReadOpen(fd, path, 0, 0, limit, false);
}

ReadResult ReadPart(const std::string& path, std::uint64_t offset, std::size_t most) {
    ReadResult result;
    int fd = OpenForReading(path, &result);
    // ReadOpen would take 0 as a whole read, so a 0 is never passed on.
    return fd < 0 ? result : ReadOpen(fd, path, offset, most == 0 ? 1 : most, 0, false);
}

ReadResult ReadWholeIn(int folder, const std::string& name, std::uint64_t limit, bool ownOnly) {
    ReadResult result;
    // The name is looked up from the open folder, so renaming or replacing that folder's path in
    // the meantime does not lead elsewhere. Messages carry `name` alone, as the folder's path is
    // not known here.
    int fd = openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        result.found = errno == ENOENT ? Found::Absent : Found::Refused;
        result.why = Errno(name, errno);
        return result;
    }
    return ReadOpen(fd, name, 0, 0, limit, ownOnly);
}

Found Examine(const std::string& path, std::uint64_t* size, std::string* why, std::uint64_t limit, Links links) {
    ReadResult result;
    int fd = OpenForReading(path, &result, links);
    if (fd < 0) {
        *why = result.why;
        return result.found;
    }
    // If fstat fails, Errno's text is never empty, so the function returns before the unfilled
    // `st` is used for the size. `*size` is set only when the answer is File.
    struct stat st;
    *why = fstat(fd, &st) != 0 ? Errno(path, errno) : Refusal(path, st, limit, false);
    close(fd);
    if (!why->empty()) return Found::Refused;
    *size = static_cast<std::uint64_t>(st.st_size);
    return Found::File;
}

bool WriteBeside(const std::string& path, const std::function<bool(const std::string& part, std::string* why)>& write,
                 std::string* why, unsigned mode) {
    // mkostemp makes the file with O_CREAT | O_EXCL: a name that is taken,
    // by a link or anything else, is never opened.
    std::string part = path + ".part-XXXXXX";
    // mkostemp replaces the X's in `part` itself, so afterwards it holds the real name.
    int fd = mkostemp(part.data(), O_CLOEXEC);
    if (fd < 0) {
        *why = "cannot write beside " + path + ": " + std::strerror(errno);
        return false;
    }
    // fchmod sets the bits exactly, without the umask, and before any content is written.
    bool ok = fchmod(fd, static_cast<mode_t>(mode)) == 0;
    // `write` gets a name and opens the file itself, so this descriptor is no longer needed.
    close(fd);
    if (!ok) {
        *why = Errno(part, errno);
    } else if (!write(part, why)) {
        ok = false;
    } else if (rename(part.c_str(), path.c_str()) != 0) {
        *why = "cannot move " + part + " into place: " + std::strerror(errno);
        ok = false;
    }
    // Covers each failure after the file was made, so no part file is left beside the target; the
    // target keeps its old content.
    if (!ok) unlink(part.c_str());
    return ok;
}

bool WriteBeside(const std::string& path, const std::string& bytes, std::string* why, unsigned mode) {
    return WriteBeside(
        path,
        [&bytes](const std::string& part, std::string* failure) {
            // There is no O_CREAT: the file made by the other overload must still be there.
            int fd = open(part.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) {
                *failure = Errno(part, errno);
                return false;
            }
            int error = 0;
            // write may take fewer bytes than asked, so `done` moves on by what was taken. A
            // result of 0 counts as EIO, or the loop could go round forever.
            for (std::size_t done = 0; done < bytes.size() && error == 0;) {
                ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0)
                    error = n < 0 ? errno : EIO;
                else
                    done += static_cast<std::size_t>(n);
            }
            // Some file systems report a failed write only at close; an earlier error keeps
            // precedence.
            if (close(fd) != 0 && error == 0) error = errno;
            if (error != 0) *failure = "cannot write " + part + ": " + std::strerror(error);
            return error == 0;
        },
        why, mode);
}

int OpenOwnFolder(const std::string& path, std::string* why) {
    bool made = MakeFolders(path);
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // Kept because lstat may overwrite errno. The lstat only picks the wording of the message.
        int error = errno;
        struct stat st;
        if (lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
            *why = path + (S_ISLNK(st.st_mode) ? ": a symbolic link, not a folder" : ": not a folder");
        else
            *why = path + ": cannot be used as a folder: " + std::strerror(error);
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        *why = Errno(path, errno);
        close(fd);
        return -1;
    }
    // Keeps the permission bits with setuid, setgid and sticky. Of these, 022 is writing by group
    // and others: 0755 passes, while 0775 leaves 020 and is refused.
    mode_t mode = st.st_mode & 07777;
    if (st.st_uid != geteuid()) {
        *why = path + ": belongs to another user; use a folder of your own";
        close(fd);
        return -1;
    }
    if (made && mode != 0700) {
        // The process's umask took more than the group and other bits.
        fchmod(fd, 0700);
    } else if (!made && (mode & 022) != 0) {
        // A shared folder such as the system's temporary one (its sticky
        // bit set) is not this user's to close.
        *why = path + " may be written by other users (mode " + Octal(mode) + "); use a folder of your own" +
               ((mode & S_ISVTX) ? "" : " (chmod 700 " + path + ")");
        close(fd);
        return -1;
    }
    return fd;
}

void CloseFolder(int folder) {
    if (folder >= 0) close(folder);
}

bool CheckOwnFolder(const std::string& path, std::string* why) {
    // CloseFolder ignores -1, so a refused folder needs no case of its own.
    int fd = OpenOwnFolder(path, why);
    CloseFolder(fd);
    return fd >= 0;
}

} // namespace guarded
