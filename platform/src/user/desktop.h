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
//   l-PID       its page of thread locks (thread_life.h).
//   foreground  the foreground window's handle value, replaced whole.
//   t-PID-N     a file being written, before it is linked or renamed.
// Anything else that bears such a name (another kind of file, another
// user's, too large, unreadable) is not an entry and is left alone. Every
// lookup first sweeps away all the entries and the socket of every process
// that has ended.
#pragma once

#include <windows.h>

#include <dirent.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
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
    Stopped,   // by a signal: alive, but answers nothing until continued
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
    // The slot of the owner thread's lock (thread_life.h); -1 for none.
    int life = -1;
};

// The directory the settings name: CE_DESKTOP_DIR when set and not empty,
// else $XDG_RUNTIME_DIR/quillon-ce/desktop, else /tmp/quillon-ce-UID/desktop.
std::string DesktopPath(const char* desktopDir, const char* runtimeDir, unsigned uid);

// The text of an entry and back; a text that is not an entry gives nothing.
// Texts end at their first NUL, as window texts do.
std::string FormatEntry(const WindowEntry& entry);
std::optional<WindowEntry> ParseEntry(std::string_view text);

class LifeView;
class ProcessWatches;

class Desktop {
public:
    // The calling process's desktop, opened (and made, owner-only) on first
    // use; null with the last error set when its directory cannot be used:
    // another user's, not a directory, or one that others may write (which
    // is said once on standard error, with the remedy).
    static Desktop* Get();

    const std::string& Path() const { return path_; }
    int DirFd() const { return dirFd_; }

    // Gives the entry a handle value of its own and links it.
    bool CreateEntry(WindowEntry& entry);
    // Replaces the entry of entry.hwnd.
    bool WriteEntry(const WindowEntry& entry);
    void RemoveEntry(std::uint32_t hwnd);

    // Lookups see every change made to the directory before they began. The
    // entries of ended processes are gone by then, so every entry they see
    // is of a process that ran a moment ago. Without current, an entry that
    // the listing holds is taken as it stands, for a caller that reaches the
    // window's process anyway and learns there whether it still exists.
    std::optional<WindowEntry> FindEntry(std::uint32_t hwnd, bool current = true);
    // Removes the entry if its owner has ended (checked now); answers
    // whether it had.
    bool DropIfEnded(const WindowEntry& entry);
    // Calls match with every entry until it answers true; answers that
    // entry's handle value (0 when none). match runs under the listing's
    // lock and must not call back into the desktop.
    std::uint32_t FindFirst(const std::function<bool(const WindowEntry&)>& match);

    std::uint32_t ReadForeground();
    bool WriteForeground(std::uint32_t hwnd);

    // The address of a process's message socket.
    sockaddr_un SocketAddress(DWORD pid) const;
    void RemoveSocket(DWORD pid);

private:
    Desktop(std::string path, int dirFd);

    std::optional<WindowEntry> ReadEntry(const char* name);
    // Writes text to a fresh temporary file; answers its name.
    std::optional<std::string> WriteTemporary(const std::string& text);

    // The listing, kept in step with the directory (desktop_listing.cpp).
    // All under listingMutex_.
    void Refresh();
    void Rescan();
    void ReadChanges();
    void Reread(const char* name);
    void Forget(std::uint32_t hwnd);
    void Keep(WindowEntry entry);
    void SweepEnded();
    // All the entries of the owner, or those of one of its threads.
    void Sweep(const ProcessStamp& ended, const std::pair<int, DWORD>* thread = nullptr);

    std::string path_;
    int dirFd_;
    std::mutex listingMutex_;
    std::map<std::uint32_t, WindowEntry> listing_;
    struct Owner {
        Owner();
        ~Owner();
        Owner(Owner&&) noexcept;
        std::size_t entries = 0;
        // The owner's page of thread locks, and its threads that hold one,
        // each with its number of entries.
        std::unique_ptr<LifeView> life;
        std::map<std::pair<int, DWORD>, std::size_t> threads;
        // Entries whose thread holds no lock: the process is watched.
        std::size_t watched = 0;
    };
    std::map<std::pair<DWORD, std::uint64_t>, Owner> owners_;
    std::unique_ptr<ProcessWatches> watches_;
    // Changes of the directory; -1 when they cannot be watched, and every
    // lookup reads the directory again.
    int changes_ = -1;
    bool rescan_ = true;
};

// The name of a window's entry, and back.
std::string EntryName(std::uint32_t hwnd);
bool ParseEntryName(const char* name, std::uint32_t& hwnd);

} // namespace ce::user
