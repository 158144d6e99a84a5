#include "shell/launch.h"

#include "core/errors.h"
#include "kernel/clock.h"
#include "kernel/emulated_time.h"
#include "kernel/objects.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>

extern char** environ;

namespace ce::shell {

namespace {

// A started program, signalled once it has ended and been reaped.
class ChildProcess : public kernel::KernelObject {
public:
    bool IsSignaled() const override { return ended_; }

    void MarkEnded() {
        std::lock_guard<std::mutex> hold(kernel::DispatcherLock());
        ended_ = true;
        kernel::WakeWaiters();
    }

private:
    bool ended_ = false;
};

// Waits for the child on a thread of its own, so that it never lingers as a
// zombie and the caller never blocks.
// On emulated time, what the child still counted goes when it has ended.
void Reap(pid_t pid, std::shared_ptr<ChildProcess> child, std::optional<kernel::emulated::ChildPlace> place) {
    std::thread([pid, child, place] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // Those who wait for the end count as running before the child's
        // count goes.
        child->MarkEnded();
        if (place) kernel::emulated::ChildEnded(*place);
    }).detach();
}

// The caller's environment, and on emulated time the child's place on the
// clock instead of any the caller was given.
std::vector<char*> ChildEnvironment(const std::optional<kernel::emulated::ChildPlace>& place) {
    std::vector<char*> variables;
    for (char** v = environ; *v; ++v) {
        bool clock = std::strncmp(*v, "CE_CLOCK_PAGE=", 14) == 0 || std::strncmp(*v, "CE_CLOCK_SLOT=", 14) == 0;
        if (!clock) variables.push_back(*v);
    }
    if (place) {
        variables.push_back(const_cast<char*>(place->pageVariable.c_str()));
        variables.push_back(const_cast<char*>(place->slotVariable.c_str()));
    }
    variables.push_back(nullptr);
    return variables;
}

// The child starts with every signal at its default and none blocked,
// whatever the caller's threads had set.
struct SpawnAttributes {
    posix_spawnattr_t attributes;
    SpawnAttributes() {
        posix_spawnattr_init(&attributes);
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        sigdelset(&all, SIGKILL);
        sigdelset(&all, SIGSTOP);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes); }
};

} // namespace

DWORD StartProgram(const Launch& launch, HANDLE* process) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(launch.program.c_str()));
    for (const std::string& argument : launch.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!launch.directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, launch.directory.c_str());
    SpawnAttributes attributes;
    // Counted as running from before it starts until it first waits.
    std::optional<kernel::emulated::ChildPlace> place = kernel::emulated::ReserveChild();
    std::vector<char*> environment = ChildEnvironment(place);
    pid_t pid = 0;
    int rc =
        posix_spawn(&pid, launch.program.c_str(), &actions, &attributes.attributes, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        if (place) kernel::emulated::ChildEnded(*place);
        return ErrorFromErrno(rc);
    }
    if (place) kernel::emulated::ChildStarted(*place, pid);

    auto child = std::make_shared<ChildProcess>();
    Reap(pid, child, place);
    if (process) *process = kernel::InsertObject(child);
    return ERROR_SUCCESS;
}

} // namespace ce::shell
