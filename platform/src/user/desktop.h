// The desktop: a directory that every process of one user shares, through
// which they see each other's windows.
//
// Its entries:
//   w-XXXXXXXX  one per window, named by the window's handle value in hex:
//               the owner process and thread, the class and the title. It is
//               made with an exclusive link, which is what keeps handle
//               values unique across processes, and replaced whole (rename)
//               when the title changes.
//   s-PID       the message socket of a process that has windows.
//   foreground  the foreground window's handle value, replaced whole.
//   t-PID-N     a file being written, before it is linked or renamed.
// Entries of a process that has ended stay behind until a lookup meets them
// and removes them.
#pragma once

#include <windows.h>

#include <dirent.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace ce::user {

// A process, told apart from a later one that reuses its id by its start
// time.
struct ProcessStamp {
    DWORD pid = 0;
    std::uint64_t start = 0;

    friend bool operator==(const ProcessStamp&, const ProcessStamp&) = default;
};

// The calling process.
const ProcessStamp& SelfStamp();
enum class ProcessState {
    Running,
    Ended,     // gone, or ended and not yet reaped
    Replaced,  // ended, and its id taken by another process since
};
ProcessState CheckProcess(const ProcessStamp& process);
bool IsAlive(const ProcessStamp& process);

struct WindowEntry {
    std::uint32_t hwnd = 0;
    ProcessStamp owner;
    DWORD threadId = 0;
    bool topLevel = true;
    // A window being created is not found by FindWindowW yet.
    bool ready = false;
    std::u16string className;
    std::u16string title;
};

// The directory the settings name: CE_DESKTOP_DIR when set and not empty,
// else $XDG_RUNTIME_DIR/quillon-ce/desktop, else /tmp/quillon-ce-UID/desktop.
std::string DesktopPath(const char* desktopDir, const char* runtimeDir, unsigned uid);

// The text of an entry and back; a text that is not an entry gives nothing.
std::string FormatEntry(const WindowEntry& entry);
std::optional<WindowEntry> ParseEntry(std::string_view text);

class Desktop {
public:
    // The calling process's desktop, opened (and made, owner-only) on first
    // use; null with the last error set when its directory cannot be used
    // (another user's, or not a directory).
    static Desktop* Get();

    const std::string& Path() const { return path_; }

    // Gives the entry a handle value of its own and links it.
    bool CreateEntry(WindowEntry& entry);
    // Replaces the entry of entry.hwnd.
    bool WriteEntry(const WindowEntry& entry);
    void RemoveEntry(std::uint32_t hwnd);

    // The entry of a window whose owner still runs. An entry left by an
    // ended process is removed, with that process's socket.
    std::optional<WindowEntry> FindLive(std::uint32_t hwnd);
    // The entry as it stands, its owner not looked at (for a caller that
    // finds out otherwise, and then calls DropIfEnded).
    std::optional<WindowEntry> FindEntry(std::uint32_t hwnd);
    // Removes the entry if its owner has ended; answers whether it had.
    bool DropIfEnded(const WindowEntry& entry);
    // Calls visit with every live entry until it answers true; answers that
    // entry's handle value (0 when none).
    std::uint32_t FindFirst(const std::function<bool(const WindowEntry&)>& match);

    std::uint32_t ReadForeground();
    bool WriteForeground(std::uint32_t hwnd);

    // The address of a process's message socket.
    sockaddr_un SocketAddress(DWORD pid) const;
    // Removes the sockets that ended processes left.
    void RemoveOrphanSockets();
    void RemoveSocket(DWORD pid);

private:
    Desktop(std::string path, int dirFd, DIR* scan) : path_(std::move(path)), dirFd_(dirFd), scan_(scan) {}

    std::optional<WindowEntry> ReadEntry(const char* name);
    // Writes text to a fresh temporary file; answers its name.
    std::optional<std::string> WriteTemporary(const std::string& text);
    void RemoveStale(const WindowEntry& entry);

    std::string path_;
    int dirFd_;
    // The directory's listing, read again by every FindFirst.
    std::mutex scanMutex_;
    DIR* scan_;
};

// The name of a window's entry.
std::string EntryName(std::uint32_t hwnd);

} // namespace ce::user
