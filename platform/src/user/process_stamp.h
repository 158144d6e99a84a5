// A process of this machine, told apart from a later one that reuses its id
// by its start time, and whether it still runs (from /proc).
#pragma once

#include <windows.h>

#include <cstdint>

namespace ce::user {

struct ProcessStamp {
    DWORD pid = 0;
    std::uint64_t start = 0;

    friend bool operator==(const ProcessStamp&, const ProcessStamp&) = default;
};

// The calling process.
const ProcessStamp& SelfStamp();

enum class ProcessState {
    Running,
    Stopped,  // by a signal: alive, but answers nothing until continued
    Ended,    // gone, or ended and not yet reaped
    Replaced, // ended, and its id taken by another process since
};
ProcessState CheckProcess(const ProcessStamp& process);
bool IsAlive(const ProcessStamp& process);

} // namespace ce::user
