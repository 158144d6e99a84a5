// The calls that the modules make to the system for their own ends (finding,
// launching and commanding the player): recorded on whatever thread makes
// them, and written into the trace on the host thread, where a run of the
// same call with the same answer (a wait that looks for a window again and
// again) is one line and a count.
#pragma once

#include "host/home/trace.h"

#include <mutex>
#include <string>
#include <vector>

namespace home {

struct ModuleCall {
    enum Kind { FindWindow, PostMessage, SendMessage, ShellExecute };
    Kind kind = FindWindow;
    DWORD at = 0;             // emulated ms, as the trace counts them
    std::string module;       // the calling module's file name
    std::string text;         // the call with its arguments and its answer
    bool answered = false;    // FindWindow: a window found; ShellExecute, PostMessage: TRUE
    std::string subject;      // FindWindow: the title looked for; ShellExecute: the file or shell name
};

// What the calls written since the last time did.
struct ModuleCallTally {
    int looks = 0;            // FindWindow calls
    int found = 0;            // of them, those that found a window
    std::string launch;       // the last ShellExecute call, as traced; empty when none
    bool launched = false;    // it answered TRUE
};

class ModuleCalls {
public:
    explicit ModuleCalls(Trace& trace) : trace_(trace) {}
    ~ModuleCalls();
    ModuleCalls(const ModuleCalls&) = delete;
    ModuleCalls& operator=(const ModuleCalls&) = delete;

    // Starts recording the calls of every module loaded into this process
    // (module_calls_linux.cpp, module_calls_windows.cpp). False, with the
    // reason, where the system lets the host see none.
    bool Observe(std::string* why);
    // Any thread.
    void Record(ModuleCall call);
    DWORD Now() const { return trace_.Now(); }
    // On the host thread: what was recorded, into the trace.
    ModuleCallTally Flush();

private:
    void Stop();
    void WriteRepeats();

    Trace& trace_;
    std::mutex lock_;
    std::vector<ModuleCall> pending_;
    bool observing_ = false;
    ModuleCall last_;
    int repeats_ = 0;
};

} // namespace home
