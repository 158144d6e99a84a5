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
    // FindWindowW, PostMessageW, SendMessageW, ShellExecuteEx
    enum Kind { Look, Post, Send, Launch };
    Kind kind = Look;
    DWORD at = 0;          // emulated ms, as the trace counts them
    std::string module;    // the calling module's file name
    std::string text;      // the call with its arguments and its answer
    bool answered = false; // Look: a window found; Launch, Post: TRUE
};

// One call as the system reports it, before it is put into words.
struct ObservedCall {
    ModuleCall::Kind kind = ModuleCall::Look;
    std::string module;                 // the calling module's file name
    HWND window{};                      // FindWindow: the window found; the messages: the window addressed
    unsigned long long windowValue = 0; // its handle's value
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LPCWSTR className = nullptr; // FindWindow
    LPCWSTR windowName = nullptr;
    LPCWSTR verb = nullptr; // ShellExecute
    LPCWSTR file = nullptr;
    LRESULT result = 0; // PostMessage, ShellExecute: the BOOL; SendMessage: the answer
    DWORD error = 0;    // the last error after the call
};

// What the calls written since the last time did.
struct ModuleCallTally {
    int looks = 0;         // FindWindow calls
    int found = 0;         // of them, those that found a window
    std::string launch;    // the last ShellExecute call, as traced; empty when none
    bool launched = false; // it answered TRUE
};

class ModuleCalls {
public:
    explicit ModuleCalls(Trace& trace) : trace_(trace) {}
    ~ModuleCalls();
    ModuleCalls(const ModuleCalls&) = delete;
    ModuleCalls& operator=(const ModuleCalls&) = delete;

    // Starts recording the calls of the modules (module_calls_linux.cpp:
    // every module loaded into this process; module_calls_windows.cpp: the
    // module at `module`, loaded here and kept until the end). False, with
    // the reason, when they cannot be seen.
    bool Observe(const std::string& module, std::string* why);
    // Any thread: the call put into words and recorded.
    void Note(const ObservedCall& call);
    // On the host thread: what was recorded, into the trace.
    ModuleCallTally Flush();

private:
    void Record(ModuleCall call);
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
