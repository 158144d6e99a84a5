/*
 * Keeps a directory of small files through which the processes of one user share their windows,
 * message sockets and foreground window. Desktop::Get opens it once per process, and later file
 * operations go through that descriptor instead of the path. New contents are written by
 * WriteTemporary under a name of the writer's own, then linked or renamed into place, so that
 * readers find whole files. What ended processes left behind is removed along the way, by
 * FindLive, FindFirst and RemoveOrphanSockets.
 */
#include "user/desktop.h"

#include "core/errors.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace ce::user {

namespace {

// An entry larger than this is not one of ours.
constexpr std::size_t kMaxEntrySize = 1 << 20;

uid_t Self() {
    static const uid_t self = geteuid();
    return self;
}

// Makes every missing directory of the path, owner-only.
void MakeDirectories(const std::string& path) {
    // The search starts at 1 to skip the leading slash: /a/b/c makes /a, then /a/b, then the whole
    // path. Failures are ignored, since most often the directory exists already; the open that
    // follows decides.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0700);
    mkdir(path.c_str(), 0700);
}

// Opens the desktop directory: a real directory of this user, made
// owner-only if it was not.
int OpenDesktopDirectory(const std::string& path) {
    MakeDirectories(path);
    // A symbolic link as the last component is refused, as is anything that is not a directory.
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        SetLastError(ErrorFromErrno(errno));
        return -1;
    }
    // The checks look at the opened descriptor, so they hold for the very directory that is used
    // from here on.
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_uid != Self()) {
        close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return -1;
    }
    // Any right for group or others counts: 0755 leaves 055 under the mask and is cut down to
    // 0700.
    if ((st.st_mode & 077) != 0 && fchmod(fd, 0700) != 0) {
        SetLastError(ErrorFromErrno(errno));
        close(fd);
        return -1;
    }
    return fd;
}

// Gives nothing for a file that cannot be opened or is not an entry. A file that shrinks after its
// size was taken gives the shorter text.
std::optional<std::string> ReadSmallFile(int dirFd, const char* name) {
    int fd = openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st;
    // Entries of other users are not looked at.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != Self() ||
        static_cast<std::size_t>(st.st_size) > kMaxEntrySize) {
        close(fd);
        return std::nullopt;
    }
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = read(fd, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    close(fd);
    text.resize(done);
    return text;
}

// A write may take only part of the text, so it goes on from where the last one stopped. On
// failure errno is left for the caller.
bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::uint32_t NewHandleCandidate() {
    static thread_local std::mt19937 random(std::random_device{}() ^ static_cast<unsigned>(getpid()));
    for (;;) {
        // Even values from 0x10000 up, clear of the special values
        // (0, 0xFFFF for broadcast, 0xFFFFFFFF).
        std::uint32_t value = static_cast<std::uint32_t>(random()) & 0xFFFFFFFEu;
        if (value >= 0x10000u && value != 0xFFFFFFFEu) return value;
    }
}

// Reads up to the first character that is not a digit, so the rest of a temporary file's name may
// follow: 123-4 gives 123.
bool ParsePid(const char* text, DWORD& pid) {
    char* end = nullptr;
    unsigned long value = std::strtoul(text, &end, 10);
    if (end == text || value == 0 || value > 0xFFFFFFFFul) return false;
    pid = static_cast<DWORD>(value);
    return true;
}

// Whether some process with this id still runs (the start time is not
// known from a file name).
bool PidRuns(DWORD pid) {
    // An id that was reused, or a process not yet reaped, still has its directory here and counts
    // as running, so its files are kept.
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%u", pid);
    struct stat st;
    return stat(path, &st) == 0;
}

} // namespace

// An empty setting counts as one that is not set.
std::string DesktopPath(const char* desktopDir, const char* runtimeDir, unsigned uid) {
    if (desktopDir && *desktopDir) return desktopDir;
    if (runtimeDir && *runtimeDir) return std::string(runtimeDir) + "/quillon-ce/desktop";
    return "/tmp/quillon-ce-" + std::to_string(uid) + "/desktop";
}

Desktop* Desktop::Get() {
    struct Opened {
        Desktop* desktop = nullptr;
        DWORD error = ERROR_SUCCESS;
    };
    // Runs once, even when several threads arrive together. A failure is remembered too and not
    // tried again; its error is set anew for each caller below.
    static const Opened opened = [] {
        Opened result;
        std::string path = DesktopPath(std::getenv("CE_DESKTOP_DIR"), std::getenv("XDG_RUNTIME_DIR"), geteuid());
        int fd = OpenDesktopDirectory(path);
        if (fd < 0) {
            result.error = GetLastError();
            return result;
        }
        // The stream takes over the descriptor it is given, so it gets a duplicate and fd stays
        // free for the calls relative to the directory.
        int listing = dup(fd);
        DIR* scan = listing >= 0 ? fdopendir(listing) : nullptr;
        if (!scan) {
            result.error = ErrorFromErrno(errno);
            if (listing >= 0) close(listing);
            close(fd);
            return result;
        }
        result.desktop = new Desktop(path, fd, scan);
        return result;
    }();
    if (!opened.desktop) SetLastError(opened.error);
    return opened.desktop;
}

// The process id and a counter shared by its threads keep names apart: the first file of process
// 4711 is t-4711-0. The caller must link or rename the file and see that the temporary name goes.
std::optional<std::string> Desktop::WriteTemporary(const std::string& text) {
    static std::atomic<unsigned> counter{0};
    char name[48];
    std::snprintf(name, sizeof name, "t-%u-%u", SelfStamp().pid, counter.fetch_add(1));
    int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = openat(dirFd_, name, flags, 0600);
    if (fd < 0 && errno == EEXIST) {
        // Only this process writes under its id: the file is a former
        // process's, which had the same id.
        unlinkat(dirFd_, name, 0);
        fd = openat(dirFd_, name, flags, 0600);
    }
    if (fd < 0) {
        SetLastError(ErrorFromErrno(errno));
        return std::nullopt;
    }
    bool ok = WriteAll(fd, text);
    // Kept before close and unlinkat can change it.
    int err = errno;
    close(fd);
    if (!ok) {
        unlinkat(dirFd_, name, 0);
        SetLastError(ErrorFromErrno(err));
        return std::nullopt;
    }
    return std::string(name);
}

// Draws values until one can be linked. A link fails when the name exists, where a rename would
// replace another window's entry, so two processes cannot both take one value. The text is
// complete before the link makes it visible. After a failure entry.hwnd holds the last value
// tried.
bool Desktop::CreateEntry(WindowEntry& entry) {
    for (;;) {
        entry.hwnd = NewHandleCandidate();
        std::optional<std::string> temporary = WriteTemporary(FormatEntry(entry));
        if (!temporary) return false;
        std::string name = EntryName(entry.hwnd);
        int rc = linkat(dirFd_, temporary->c_str(), dirFd_, name.c_str(), 0);
        int err = errno;
        // After a successful link the contents live on under the entry's name; only the temporary
        // name goes.
        unlinkat(dirFd_, temporary->c_str(), 0);
        if (rc == 0) return true;
        if (err != EEXIST) {
            SetLastError(ErrorFromErrno(err));
            return false;
        }
        // The value is taken, or left by an ended process: then it is free
        // again for the next try.
        FindLive(entry.hwnd);
    }
}

// The rename swaps the file in one step, so a reader gets the old entry or the new one, never a
// mixture. An entry that is missing is made.
bool Desktop::WriteEntry(const WindowEntry& entry) {
    std::optional<std::string> temporary = WriteTemporary(FormatEntry(entry));
    if (!temporary) return false;
    std::string name = EntryName(entry.hwnd);
    if (renameat(dirFd_, temporary->c_str(), dirFd_, name.c_str()) != 0) {
        SetLastError(ErrorFromErrno(errno));
        unlinkat(dirFd_, temporary->c_str(), 0);
        return false;
    }
    return true;
}

void Desktop::RemoveEntry(std::uint32_t hwnd) { unlinkat(dirFd_, EntryName(hwnd).c_str(), 0); }

std::optional<WindowEntry> Desktop::ReadEntry(const char* name) {
    std::optional<std::string> text = ReadSmallFile(dirFd_, name);
    if (!text) return std::nullopt;
    std::optional<WindowEntry> entry = ParseEntry(*text);
    // The handle value comes from the name, not the text: the digits after the two characters of
    // w- are read as hex.
    if (entry) entry->hwnd = static_cast<std::uint32_t>(std::strtoul(name + 2, nullptr, 16));
    return entry;
}

void Desktop::RemoveStale(const WindowEntry& entry) {
    // Only the file that still names the ended process goes: the value may
    // have been taken again meanwhile.
    std::string name = EntryName(entry.hwnd);
    std::optional<WindowEntry> now = ReadEntry(name.c_str());
    if (now && now->owner == entry.owner) unlinkat(dirFd_, name.c_str(), 0);
    // Sockets are named by process id alone. If the id has been taken by another process, the
    // state is Replaced and the socket stays, as it may be the new process's.
    if (CheckProcess(entry.owner) == ProcessState::Ended) RemoveSocket(entry.owner.pid);
}

std::optional<WindowEntry> Desktop::FindEntry(std::uint32_t hwnd) {
    if (hwnd == 0) return std::nullopt;
    return ReadEntry(EntryName(hwnd).c_str());
}

bool Desktop::DropIfEnded(const WindowEntry& entry) {
    // The calling process is known to run, so its own entries skip the check.
    if (entry.owner == SelfStamp() || IsAlive(entry.owner)) return false;
    RemoveStale(entry);
    return true;
}

std::optional<WindowEntry> Desktop::FindLive(std::uint32_t hwnd) {
    std::optional<WindowEntry> entry = FindEntry(hwnd);
    if (!entry || DropIfEnded(*entry)) return std::nullopt;
    return entry;
}

std::uint32_t Desktop::FindFirst(const std::function<bool(const WindowEntry&)>& match) {
    // The stream has a single read position, so one scan runs at a time. The lock is not
    // recursive: a match that called FindFirst would deadlock.
    std::lock_guard<std::mutex> hold(scanMutex_);
    // Starts over and lets the stream see files added since the last scan.
    rewinddir(scan_);
    while (dirent* item = readdir(scan_)) {
        const char* name = item->d_name;
        if (name[0] == 't' && name[1] == '-') {
            // A file left half-written by an ended process.
            DWORD pid = 0;
            if (ParsePid(name + 2, pid) && !PidRuns(pid)) unlinkat(dirFd_, name, 0);
            continue;
        }
        if (name[0] != 'w' || name[1] != '-') continue;
        std::optional<WindowEntry> entry = ReadEntry(name);
        // The owner is checked only for entries that match, which spares the others the check; a
        // matching entry of an ended process is removed and the scan goes on.
        if (entry && match(*entry) && !DropIfEnded(*entry)) return entry->hwnd;
    }
    return 0;
}

// A missing file reads as 0, the same as no window. The value is not checked against the entries,
// so its window may be gone.
std::uint32_t Desktop::ReadForeground() {
    std::optional<std::string> text = ReadSmallFile(dirFd_, "foreground");
    if (!text) return 0;
    return static_cast<std::uint32_t>(std::strtoul(text->c_str(), nullptr, 16));
}

bool Desktop::WriteForeground(std::uint32_t hwnd) {
    char text[16];
    // Eight digits, a newline and the terminator take 10 of the 16 bytes: 0x12344 is written as
    // 00012344.
    std::snprintf(text, sizeof text, "%08x\n", hwnd);
    std::optional<std::string> temporary = WriteTemporary(text);
    if (!temporary) return false;
    if (renameat(dirFd_, temporary->c_str(), dirFd_, "foreground") != 0) {
        SetLastError(ErrorFromErrno(errno));
        unlinkat(dirFd_, temporary->c_str(), 0);
        return false;
    }
    return true;
}

sockaddr_un Desktop::SocketAddress(DWORD pid) const {
    // Through the directory's descriptor: short whatever the directory's
    // path, and immune to the path being replaced.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path resolves in the process that uses it, so the address serves only the calling
    // process, and only while dirFd_ is open.
    std::snprintf(address.sun_path, sizeof address.sun_path, "/proc/self/fd/%d/s-%u", dirFd_, pid);
    return address;
}

void Desktop::RemoveSocket(DWORD pid) {
    char name[24];
    std::snprintf(name, sizeof name, "s-%u", pid);
    unlinkat(dirFd_, name, 0);
}

// Finds sockets by name, and so also those whose process left no window entry that would lead
// RemoveStale to them.
void Desktop::RemoveOrphanSockets() {
    int fd = dup(dirFd_);
    if (fd < 0) return;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return;
    }
    // The duplicate shares its read position with dirFd_, which an earlier scan may have left at
    // the end.
    rewinddir(dir);
    while (dirent* item = readdir(dir)) {
        DWORD pid = 0;
        if (item->d_name[0] == 's' && item->d_name[1] == '-' && ParsePid(item->d_name + 2, pid) && !PidRuns(pid))
            unlinkat(dirFd_, item->d_name, 0);
    }
    closedir(dir);
}

} // namespace ce::user
