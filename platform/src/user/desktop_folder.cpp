#include "user/desktop_folder.h"

#include "kernel/emulated_time.h"

#include "core/errors.h"
#include "guarded_file.h"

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

// Opens the desktop directory: a real directory of this user that no one
// else may write, checked as every such folder of the programs is.
int OpenDesktopDirectory(const std::string& path) {
    std::string why;
    int fd = guarded::OpenOwnFolder(path, &why);
    if (fd < 0) {
        std::fprintf(stderr,
                     "ceplatform: the desktop directory %s; windows are not shown through it (or set "
                     "CE_DESKTOP_DIR to another one)\n",
                     why.c_str());
        SetLastError(ERROR_ACCESS_DENIED);
    }
    return fd;
}

// Reads a regular file of this user's; anything else that has the name (a
// link, a pipe, a socket, a device, a directory) is left unread, and
// opening it neither follows nor waits.
std::optional<std::string> ReadSmallFile(int dirFd, const char* name) {
    guarded::ReadResult read = guarded::ReadWholeIn(dirFd, name, kMaxEntrySize, true);
    if (read.found != guarded::Found::File) return std::nullopt;
    return std::move(read.bytes);
}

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
    if (std::optional<std::uint32_t> next = kernel::emulated::NextHandleCandidate()) return *next;
    static thread_local std::mt19937 random(std::random_device{}() ^ static_cast<unsigned>(getpid()));
    for (;;) {
        // Even values from 0x10000 up, clear of the special values
        // (0, 0xFFFF for broadcast, 0xFFFFFFFF).
        std::uint32_t value = static_cast<std::uint32_t>(random()) & 0xFFFFFFFEu;
        if (value >= 0x10000u && value != 0xFFFFFFFEu) return value;
    }
}

} // namespace

std::string DesktopPath(const char* desktopDir, const char* runtimeDir, unsigned uid) {
    if (desktopDir && *desktopDir) return desktopDir;
    if (runtimeDir && *runtimeDir) return std::string(runtimeDir) + "/quillon-ce/desktop";
    return "/tmp/quillon-ce-" + std::to_string(uid) + "/desktop";
}

DesktopFolder* DesktopFolder::Get() {
    struct Opened {
        DesktopFolder* folder = nullptr;
        DWORD error = ERROR_SUCCESS;
    };
    static const Opened opened = [] {
        Opened result;
        std::string path = DesktopPath(std::getenv("CE_DESKTOP_DIR"), std::getenv("XDG_RUNTIME_DIR"), geteuid());
        int fd = OpenDesktopDirectory(path);
        if (fd < 0) {
            result.error = GetLastError();
            return result;
        }
        result.folder = new DesktopFolder(path, fd);
        return result;
    }();
    if (!opened.folder) SetLastError(opened.error);
    return opened.folder;
}

std::optional<std::string> DesktopFolder::WriteTemporary(const std::string& text) {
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
    int err = errno;
    close(fd);
    if (!ok) {
        unlinkat(dirFd_, name, 0);
        SetLastError(ErrorFromErrno(err));
        return std::nullopt;
    }
    return std::string(name);
}

DesktopFolder::Linked DesktopFolder::LinkEntry(WindowEntry& entry) {
    entry.hwnd = NewHandleCandidate();
    std::optional<std::string> temporary = WriteTemporary(FormatEntry(entry));
    if (!temporary) return Linked::Failed;
    std::string name = EntryName(entry.hwnd);
    int rc = linkat(dirFd_, temporary->c_str(), dirFd_, name.c_str(), 0);
    int err = errno;
    unlinkat(dirFd_, temporary->c_str(), 0);
    if (rc == 0) return Linked::Yes;
    if (err == EEXIST) return Linked::Taken;
    SetLastError(ErrorFromErrno(err));
    return Linked::Failed;
}

bool DesktopFolder::Replace(const std::string& temporary, const char* name) {
    if (renameat(dirFd_, temporary.c_str(), dirFd_, name) != 0) {
        SetLastError(ErrorFromErrno(errno));
        unlinkat(dirFd_, temporary.c_str(), 0);
        return false;
    }
    return true;
}

bool DesktopFolder::WriteEntry(const WindowEntry& entry) {
    std::optional<std::string> temporary = WriteTemporary(FormatEntry(entry));
    return temporary && Replace(*temporary, EntryName(entry.hwnd).c_str());
}

void DesktopFolder::RemoveEntry(std::uint32_t hwnd) { unlinkat(dirFd_, EntryName(hwnd).c_str(), 0); }

std::optional<WindowEntry> DesktopFolder::ReadEntry(const char* name) {
    std::uint32_t hwnd = 0;
    if (!ParseEntryName(name, hwnd)) return std::nullopt;
    std::optional<std::string> text = ReadSmallFile(dirFd_, name);
    if (!text) return std::nullopt;
    std::optional<WindowEntry> entry = ParseEntry(*text);
    if (entry) entry->hwnd = hwnd;
    return entry;
}

std::uint32_t DesktopFolder::ReadForeground() {
    std::optional<std::string> text = ReadSmallFile(dirFd_, "foreground");
    if (!text) return 0;
    return static_cast<std::uint32_t>(std::strtoul(text->c_str(), nullptr, 16));
}

bool DesktopFolder::WriteForeground(std::uint32_t hwnd) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x\n", hwnd);
    std::optional<std::string> temporary = WriteTemporary(text);
    return temporary && Replace(*temporary, "foreground");
}

sockaddr_un DesktopFolder::SocketAddress(DWORD pid) const {
    // Through the directory's descriptor: short whatever the directory's
    // path, and immune to the path being replaced.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "/proc/self/fd/%d/s-%u", dirFd_, pid);
    return address;
}

void DesktopFolder::RemoveSocket(DWORD pid) {
    char name[24];
    std::snprintf(name, sizeof name, "s-%u", pid);
    unlinkat(dirFd_, name, 0);
}

} // namespace ce::user
