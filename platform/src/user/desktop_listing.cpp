// The desktop's listing (desktop_listing.h).
#include "user/desktop_listing.h"

#include "user/process_watch.h"
#include "user/running_threads.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace ce::user {

namespace {

// A linked entry is reported as IN_CREATE and one renamed into place as IN_MOVED_TO, so both ways
// of publishing an entry are covered.
constexpr std::uint32_t kChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB;

// The start time tells a process from an earlier one that had the same id.
std::pair<DWORD, std::uint64_t> Key(const ProcessStamp& process) { return {process.pid, process.start}; }

// The process id after a prefix such as "s-" or "t-".
bool ParsePid(const char* text, DWORD& pid) {
    char* end = nullptr;
    // Stops at the first character that is no digit, so the "4242-7" of a temporary file gives
    // 4242.
    unsigned long value = std::strtoul(text, &end, 10);
    if (end == text || value == 0 || value > 0xFFFFFFFFul) return false;
    pid = static_cast<DWORD>(value);
    return true;
}

// Whether some process with this id still runs (the start time is not
// known from a file name).
bool PidRuns(DWORD pid) {
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%u", pid);
    struct stat st;
    return stat(path, &st) == 0;
}

} // namespace

DesktopListing* DesktopListing::Get() {
    // The folder's getter says why it is missing, on every call.
    DesktopFolder* folder = DesktopFolder::Get();
    if (!folder) return nullptr;
    static DesktopListing* const listing = new DesktopListing(*folder);
    return listing;
}

DesktopListing::DesktopListing(DesktopFolder& folder) : folder_(folder), watches_(std::make_unique<ProcessWatches>()) {
    changes_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    char self[40];
    // Names the open directory itself rather than its path, so the watch and the reads concern the
    // same one.
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", folder_.DirFd());
    if (changes_ >= 0 && inotify_add_watch(changes_, self, kChanges) < 0) {
        close(changes_);
        changes_ = -1;
    }
}

// Defined here, where RunningLocksView is a complete type, as the unique_ptr member needs to
// delete it.
DesktopListing::Owner::Owner() = default;
DesktopListing::Owner::~Owner() = default;
DesktopListing::Owner::Owner(Owner&&) noexcept = default;

void DesktopListing::Keep(WindowEntry entry) {
    // Takes the old entry out of the owner's counts first; a title change would otherwise count
    // the window twice.
    Forget(entry.hwnd);
    ProcessStamp stamp = entry.owner;
    std::pair<int, DWORD> thread{entry.lockSlot, entry.threadId};
    listing_[entry.hwnd] = std::move(entry);
    Owner& owner = owners_[Key(stamp)];
    if (owner.entries++ == 0 && !(stamp == SelfStamp())) owner.locks = RunningLocksView::Open(folder_.DirFd(), stamp);
    if (stamp == SelfStamp()) return;
    // Each entry of another process is counted in exactly one place, by thread when it has a lock
    // slot and the page opened, else under watched; Forget must choose the same way.
    if (owner.locks && thread.first >= 0) {
        ++owner.threads[thread];
    } else if (owner.watched++ == 0 && !watches_->Add(stamp)) {
        // Sweep erases the owner and the entry just kept, so the owner reference must not be used
        // after this.
        Sweep(stamp);
    }
}

void DesktopListing::Forget(std::uint32_t hwnd) {
    auto it = listing_.find(hwnd);
    if (it == listing_.end()) return;
    ProcessStamp stamp = it->second.owner;
    std::pair<int, DWORD> thread{it->second.lockSlot, it->second.threadId};
    listing_.erase(it);
    auto found = owners_.find(Key(stamp));
    if (found == owners_.end()) return;
    Owner& owner = found->second;
    auto held = owner.threads.find(thread);
    // Undoes what Keep counted. This process's own entries raised neither count, so for them only
    // entries falls.
    if (owner.locks && thread.first >= 0 && held != owner.threads.end()) {
        if (--held->second == 0) owner.threads.erase(held);
    } else if (owner.watched > 0 && --owner.watched == 0) {
        watches_->Remove(stamp);
    }
    if (--owner.entries == 0) owners_.erase(found);
}

void DesktopListing::Reread(const char* name) {
    std::uint32_t hwnd = 0;
    if (!ParseEntryName(name, hwnd)) return;
    // The file's present state decides, whatever the event was, so repeated or outdated events
    // give the same result.
    if (std::optional<WindowEntry> entry = folder_.ReadEntry(name))
        Keep(std::move(*entry));
    else
        Forget(hwnd);
}

void DesktopListing::Rescan() {
    listing_.clear();
    for (auto& [key, owner] : owners_) watches_->Remove(ProcessStamp{key.first, key.second});
    owners_.clear();
    // A descriptor of its own, since closedir closes it and its read position must start at the
    // beginning.
    int fd = openat(folder_.DirFd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd >= 0 ? fdopendir(fd) : nullptr;
    if (!dir) {
        if (fd >= 0) close(fd);
        return;
    }
    while (dirent* item = readdir(dir)) {
        const char* name = item->d_name;
        DWORD pid = 0;
        // Sockets, pages and half-written files that ended processes left.
        if ((name[0] == 's' || name[0] == 'l' || name[0] == 't') && name[1] == '-' && ParsePid(name + 2, pid) &&
            !PidRuns(pid))
            unlinkat(folder_.DirFd(), name, 0);
        else
            Reread(name);
    }
    closedir(dir);
}

void DesktopListing::ReadChanges() {
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        ssize_t n = read(changes_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                // Events were lost, so names are no longer reread one by one; the rest of the
                // queue is drained and Refresh reads the whole folder.
                rescan_ = true;
            } else if (event->mask & IN_IGNORED) {
                // The directory itself went: read it whole from now on.
                close(changes_);
                changes_ = -1;
                return;
            } else if (event->len > 0 && !rescan_) {
                Reread(event->name);
            }
        }
    }
}

void DesktopListing::Sweep(const ProcessStamp& ended, const std::pair<int, DWORD>* thread) {
    // Collected first because Forget erases from the map being walked.
    std::vector<std::uint32_t> gone;
    for (const auto& [hwnd, entry] : listing_) {
        if (entry.owner == ended && (!thread || (entry.lockSlot == thread->first && entry.threadId == thread->second)))
            gone.push_back(hwnd);
    }
    for (std::uint32_t hwnd : gone) {
        // Only a file that still names the ended owner goes: the value may
        // have been taken again meanwhile.
        std::string name = EntryName(hwnd);
        std::optional<WindowEntry> now = folder_.ReadEntry(name.c_str());
        if (now && now->owner == ended && (!thread || now->threadId == thread->second))
            unlinkat(folder_.DirFd(), name.c_str(), 0);
        Forget(hwnd);
    }
    if (!thread) {
        watches_->Remove(ended);
        owners_.erase(Key(ended));
    }
    // A thread can end while its process goes on, so the socket and the lock page go only when no
    // entries are left and the process itself has ended.
    if (!owners_.count(Key(ended)) && CheckProcess(ended) == ProcessState::Ended) {
        folder_.RemoveSocket(ended.pid);
        unlinkat(folder_.DirFd(), RunningLocksName(ended.pid).c_str(), 0);
    }
}

void DesktopListing::SweepEnded() {
    for (const ProcessStamp& ended : watches_->TakeEnded()) Sweep(ended);
    // The entries of threads that no longer hold their locks: the thread
    // has ended (and is taking its windows away), or its whole process has.
    std::vector<std::pair<ProcessStamp, std::pair<int, DWORD>>> ended;
    for (auto& [key, owner] : owners_) {
        if (!owner.locks) continue;
        for (const auto& [thread, count] : owner.threads)
            if (!owner.locks->Runs(thread.first, thread.second))
                ended.push_back({ProcessStamp{key.first, key.second}, thread});
    }
    // Swept after the loop, as Sweep erases from the maps it walks; thread points into this
    // vector, not into them.
    for (const auto& [process, thread] : ended) Sweep(process, &thread);
}

void DesktopListing::Refresh() {
    // Queued changes are drained before a whole read, so one made during that read is still queued
    // for the next lookup.
    if (changes_ >= 0) ReadChanges();
    if (changes_ < 0 || rescan_) {
        rescan_ = false;
        Rescan();
    }
    SweepEnded();
}

std::optional<WindowEntry> DesktopListing::FindEntry(std::uint32_t hwnd, bool current) {
    if (hwnd == 0) return std::nullopt;
    std::lock_guard<std::mutex> hold(mutex_);
    auto it = listing_.find(hwnd);
    if (current || it == listing_.end()) {
        Refresh();
        // The refresh may have erased or replaced the entry, so the earlier iterator cannot be
        // used.
        it = listing_.find(hwnd);
    }
    if (it == listing_.end()) return std::nullopt;
    return it->second;
}

bool DesktopListing::DropIfEnded(const WindowEntry& entry) {
    // Sweep does not check for itself that the owner has ended; this line does, before the lock is
    // taken.
    if (entry.owner == SelfStamp() || IsAlive(entry.owner)) return false;
    std::lock_guard<std::mutex> hold(mutex_);
    Sweep(entry.owner);
    return true;
}

std::uint32_t DesktopListing::FindTopmost(const std::function<bool(const WindowEntry&)>& match) {
    std::lock_guard<std::mutex> hold(mutex_);
    Refresh();
    // Of entries made at 50, 90 and 70, met in that order and all accepted, match runs on the
    // first two only and 90 wins; on a tie the lower handle value stays.
    const WindowEntry* top = nullptr;
    for (const auto& [hwnd, entry] : listing_)
        if ((!top || entry.created > top->created) && match(entry)) top = &entry;
    return top ? top->hwnd : 0;
}

// LinkEntry draws a new value on each try, so a value held by a live window costs only another
// round.
bool DesktopListing::CreateEntry(WindowEntry& entry) {
    for (;;) {
        switch (folder_.LinkEntry(entry)) {
        case DesktopFolder::Linked::Yes: return true;
        case DesktopFolder::Linked::Failed: return false;
        // The value is taken, or left by an ended process: then the lookup
        // sweeps it away and it is free again for the next try.
        case DesktopFolder::Linked::Taken: FindEntry(entry.hwnd); break;
        }
    }
}

} // namespace ce::user
