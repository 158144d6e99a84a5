// Kept descriptors on the processes that own windows on the desktop whose
// threads hold no running lock (running_threads.h), so that a lookup learns which of them
// have ended with one poll, without opening anything.
#pragma once

#include "user/process_stamp.h"

#include <poll.h>

#include <vector>

namespace ce::user {

class ProcessWatches {
public:
    ProcessWatches() = default;
    ~ProcessWatches();
    ProcessWatches(const ProcessWatches&) = delete;
    ProcessWatches& operator=(const ProcessWatches&) = delete;

    // Starts watching the process; false when it has ended already, or its
    // id belongs to a later process now.
    bool Add(const ProcessStamp& process);
    void Remove(const ProcessStamp& process);
    bool Watches(const ProcessStamp& process) const;
    // The watched processes that have ended, reaped or not; they are no
    // longer watched.
    std::vector<ProcessStamp> TakeEnded();

private:
    struct Watch {
        ProcessStamp process;
        // Readable once the process has ended; -1 where the system has none
        // to give, and /proc is read instead.
        int fd;
    };
    std::size_t Index(const ProcessStamp& process) const;
    void Erase(std::size_t index);

    std::vector<Watch> watches_;
    std::vector<pollfd> polled_;
};

} // namespace ce::user
