// The desktop's listing as this process keeps it: every entry of the
// folder, parsed, brought up to date before each lookup from the changes
// the system reports (read without waiting), and read whole again when
// changes were lost or cannot be watched. Before each lookup the entries of
// ended owners are swept away, so every entry a lookup sees is of a process
// that ran a moment ago.
#pragma once

#include "user/desktop_folder.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace ce::user {

class ProcessWatches;
class RunningLocksView;

class DesktopListing {
public:
    // The calling process's listing of its desktop; null with the last
    // error set when the folder cannot be used.
    static DesktopListing* Get();

    DesktopFolder& Folder() { return folder_; }

    // Links a new entry under a handle value of its own (set in entry).
    bool CreateEntry(WindowEntry& entry);

    // Lookups see every change made to the folder before they began.
    // Without current, an entry that the listing holds is taken as it
    // stands, for a caller that reaches the window's process anyway and
    // learns there whether it still exists.
    std::optional<WindowEntry> FindEntry(std::uint32_t hwnd, bool current = true);
    // Removes the entry if its owner has ended (checked now); answers
    // whether it had.
    bool DropIfEnded(const WindowEntry& entry);
    // The handle value of the entry that match accepts and that lies on top
    // of the others it accepts (the one made last); 0 when none. match runs
    // under the listing's lock and must not call back into the listing.
    std::uint32_t FindTopmost(const std::function<bool(const WindowEntry&)>& match);

private:
    explicit DesktopListing(DesktopFolder& folder);

    // All under mutex_.
    void Refresh();
    void Rescan();
    void ReadChanges();
    void Reread(const char* name);
    void Forget(std::uint32_t hwnd);
    void Keep(WindowEntry entry);
    void SweepEnded();
    // All the entries of the owner, or those of one of its threads.
    void Sweep(const ProcessStamp& ended, const std::pair<int, DWORD>* thread = nullptr);

    DesktopFolder& folder_;
    std::mutex mutex_;
    std::map<std::uint32_t, WindowEntry> listing_;
    struct Owner {
        Owner();
        ~Owner();
        Owner(Owner&&) noexcept;
        std::size_t entries = 0;
        // The owner's page of running locks, and its threads that hold one,
        // each with its number of entries.
        std::unique_ptr<RunningLocksView> locks;
        std::map<std::pair<int, DWORD>, std::size_t> threads;
        // Entries whose thread holds no lock: the process is watched.
        std::size_t watched = 0;
    };
    std::map<std::pair<DWORD, std::uint64_t>, Owner> owners_;
    std::unique_ptr<ProcessWatches> watches_;
    // Changes of the folder; -1 when they cannot be watched, and every
    // lookup reads the folder again.
    int changes_ = -1;
    bool rescan_ = true;
};

} // namespace ce::user
