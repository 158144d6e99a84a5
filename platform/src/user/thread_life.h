// Whether the thread that owns a window still runs, known to every process
// of the desktop without a system call. A process with windows shares one
// page through the desktop (l-PID); each of its threads that has windows
// holds a robust lock in a slot of that page for as long as it runs. The
// system lets go of a thread's robust locks the moment the thread ends,
// however it ends (before /proc shows it a zombie), so one look at the
// lock tells another process whether the thread is there.
#pragma once

#include "user/desktop.h"

#include <memory>

namespace ce::user {

// The calling thread's slot, taken (and its lock held) on first use; -1 when
// the process has no page or no slot is free.
int ThreadLifeSlot();
// The calling thread ends: its slot is given up.
void ReleaseThreadLifeSlot();
// The name of a process's page.
std::string LifeName(DWORD pid);

// Another process's page, mapped.
class LifeView {
public:
    // Nothing when the process has no page, or the page is a later
    // process's (the one of this stamp has ended then).
    static std::unique_ptr<LifeView> Open(int dirFd, const ProcessStamp& owner);
    ~LifeView();
    LifeView(const LifeView&) = delete;
    LifeView& operator=(const LifeView&) = delete;

    // Whether the thread of that id still holds the slot.
    bool Runs(int slot, DWORD thread);

private:
    explicit LifeView(void* page) : page_(page) {}
    void* page_;
};

} // namespace ce::user
