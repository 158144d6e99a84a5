#include "user/process_watch.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace ce::user {

namespace {

// A process descriptor: readable once every thread of the process has
// ended, reaped or not. (The running locks of running_threads.h tell sooner, as
// soon as the window's own thread has ended; this serves the entries that
// have none.)
int OpenProcessDescriptor(DWORD pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
#else
    errno = ENOSYS;
    return -1;
#endif
}

} // namespace

ProcessWatches::~ProcessWatches() {
    for (const Watch& watch : watches_)
        if (watch.fd >= 0) close(watch.fd);
}

std::size_t ProcessWatches::Index(const ProcessStamp& process) const {
    for (std::size_t i = 0; i < watches_.size(); ++i)
        if (watches_[i].process == process) return i;
    return watches_.size();
}

bool ProcessWatches::Watches(const ProcessStamp& process) const { return Index(process) < watches_.size(); }

bool ProcessWatches::Add(const ProcessStamp& process) {
    if (Watches(process)) return true;
    int fd = OpenProcessDescriptor(process.pid);
    // Opened first and checked after: the descriptor then names the very
    // process that /proc shows with the expected start time.
    if (!IsAlive(process)) {
        if (fd >= 0) close(fd);
        return false;
    }
    watches_.push_back({process, fd});
    polled_.push_back({fd, POLLIN, 0});
    return true;
}

void ProcessWatches::Erase(std::size_t index) {
    if (watches_[index].fd >= 0) close(watches_[index].fd);
    watches_[index] = watches_.back();
    watches_.pop_back();
    polled_[index] = polled_.back();
    polled_.pop_back();
}

void ProcessWatches::Remove(const ProcessStamp& process) {
    std::size_t index = Index(process);
    if (index < watches_.size()) Erase(index);
}

std::vector<ProcessStamp> ProcessWatches::TakeEnded() {
    std::vector<ProcessStamp> ended;
    if (watches_.empty()) return ended;
    // poll skips the negative descriptors.
    while (poll(polled_.data(), polled_.size(), 0) < 0 && errno == EINTR) {
    }
    for (std::size_t i = watches_.size(); i-- > 0;) {
        bool gone = watches_[i].fd >= 0 ? polled_[i].revents != 0 : !IsAlive(watches_[i].process);
        if (!gone) continue;
        ended.push_back(watches_[i].process);
        Erase(i);
    }
    return ended;
}

} // namespace ce::user
