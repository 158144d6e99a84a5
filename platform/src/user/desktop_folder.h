// The desktop's folder: a directory that every process of one user shares,
// through which they see each other's windows.
//
// Its entries:
//   w-XXXXXXXX  one per window, named by the window's handle value in hex:
//               the owner process and thread, the class and the title. It is
//               made with an exclusive link, which is what keeps handle
//               values unique across processes, and replaced whole (rename)
//               when the title changes.
//   s-PID       the message socket of a process that has windows.
//   l-PID       its page of running-thread locks (running_threads.h).
//   c-PID       its page of emulated time, when it runs on one.
//   foreground  the foreground window's handle value, replaced whole.
//   t-PID-N     a file being written, before it is linked or renamed.
// Anything else that bears such a name (another kind of file, another
// user's, too large, unreadable) is not an entry and is left alone. This
// layer reads and writes the files only; which of them are current is the
// listing's (desktop_listing.h).
#pragma once

#include <windows.h>

#include "process_stamp.h"

#include <sys/socket.h>
#include <sys/un.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ce::user {

struct WindowEntry {
    std::uint32_t hwnd = 0;
    ProcessStamp owner;
    DWORD threadId = 0;
    bool topLevel = true;
    // A window being created is not found by FindWindowW yet.
    bool ready = false;
    std::u16string className;
    std::u16string title;
    // The slot of the owner thread's running lock (running_threads.h); -1
    // for none.
    int lockSlot = -1;
    // When the window was made, on the machine's monotonic clock: the later
    // of two top-level windows lies above the other.
    std::uint64_t created = 0;
};

// The directory the settings name: CE_DESKTOP_DIR when set and not empty,
// else $XDG_RUNTIME_DIR/quillon-ce/desktop, else /tmp/quillon-ce-UID/desktop.
std::string DesktopPath(const char* desktopDir, const char* runtimeDir, unsigned uid);

// The text of an entry and back; a text that is not an entry gives nothing.
// Texts end at their first NUL, as window texts do.
std::string FormatEntry(const WindowEntry& entry);
std::optional<WindowEntry> ParseEntry(std::string_view text);

// The name of a window's entry, and back.
std::string EntryName(std::uint32_t hwnd);
bool ParseEntryName(const char* name, std::uint32_t& hwnd);

class DesktopFolder {
public:
    // The calling process's desktop folder, opened (and made, owner-only) on
    // first use; null with the last error set when its directory cannot be
    // used: another user's, not a directory, or one that others may write
    // (which is said once on standard error, with the remedy).
    static DesktopFolder* Get();

    const std::string& Path() const { return path_; }
    int DirFd() const { return dirFd_; }

    // Links the entry under a fresh handle value of its own (set in entry).
    // Taken when the value's name exists already: a live window's, or one
    // that an ended process left.
    enum class Linked { Yes, Taken, Failed };
    Linked LinkEntry(WindowEntry& entry);
    // Replaces the entry of entry.hwnd.
    bool WriteEntry(const WindowEntry& entry);
    void RemoveEntry(std::uint32_t hwnd);
    // The entry of that name, when it is one.
    std::optional<WindowEntry> ReadEntry(const char* name);

    std::uint32_t ReadForeground();
    bool WriteForeground(std::uint32_t hwnd);

    // The address of a process's message socket.
    sockaddr_un SocketAddress(DWORD pid) const;
    void RemoveSocket(DWORD pid);

private:
    DesktopFolder(std::string path, int dirFd) : path_(std::move(path)), dirFd_(dirFd) {}

    // Writes text to a fresh temporary file; answers its name.
    std::optional<std::string> WriteTemporary(const std::string& text);
    // Puts a temporary file in the place of name.
    bool Replace(const std::string& temporary, const char* name);

    std::string path_;
    int dirFd_;
};

} // namespace ce::user
