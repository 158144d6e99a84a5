// Whether the thread that owns a window still runs, known to every process
// of the desktop without a system call. A process with windows shares one
// page through the desktop folder (l-PID); each of its threads that has
// windows holds a robust lock in a slot of that page (its running lock) for
// as long as it runs. The system lets go of a thread's robust locks the
// moment the thread ends, however it ends (before /proc shows it a zombie),
// so one look at the lock tells another process whether the thread is there.
#pragma once

#include "user/process_stamp.h"

#include <memory>
#include <string>

namespace ce::user {

// The calling thread's slot, taken (and its lock held) on first use; -1 when
// the process has no page or no slot is free.
int RunningLockSlot();
// The calling thread ends: its slot is given up.
void GiveUpRunningLockSlot();
// The name of a process's page in the desktop folder.
std::string RunningLocksName(DWORD pid);

// Another process's page, mapped.
class RunningLocksView {
public:
    // Nothing when the process has no page, or the page is a later
    // process's (the one of this stamp has ended then).
    static std::unique_ptr<RunningLocksView> Open(int dirFd, const ProcessStamp& owner);
    ~RunningLocksView();
    RunningLocksView(const RunningLocksView&) = delete;
    RunningLocksView& operator=(const RunningLocksView&) = delete;

    // Whether the thread of that id still holds the slot's lock.
    bool Runs(int slot, DWORD thread);

private:
    explicit RunningLocksView(void* page) : page_(page) {}
    void* page_;
};

} // namespace ce::user
