// Process identity from /proc: the id and the start time, so that a process
// that reuses an ended one's id is not taken for it.
#include "user/process_stamp.h"

#include <optional>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace ce::user {

namespace {

struct ProcState {
    char state = 0;
    std::uint64_t start = 0;
};

// Reads state and start time from /proc/PID/stat.
std::optional<ProcState> ReadProcState(DWORD pid) {
    char path[40];
    std::snprintf(path, sizeof path, "/proc/%u/stat", pid);
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    char buffer[1024];
    ssize_t n = read(fd, buffer, sizeof buffer - 1);
    close(fd);
    if (n <= 0) return std::nullopt;
    std::string_view text(buffer, static_cast<std::size_t>(n));
    // The command name is in parentheses and may itself hold them.
    std::size_t close = text.rfind(')');
    if (close == std::string_view::npos) return std::nullopt;
    text.remove_prefix(close + 1);
    // After the name: field 3 (state) ... field 22 (start time).
    ProcState result;
    int field = 2;
    while (!text.empty() && field < 22) {
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
        std::size_t end = text.find(' ');
        std::string_view word = text.substr(0, end);
        ++field;
        if (field == 3 && !word.empty()) result.state = word.front();
        if (field == 22) {
            std::string digits(word);
            char* stop = nullptr;
            result.start = std::strtoull(digits.c_str(), &stop, 10);
            if (stop == digits.c_str()) return std::nullopt;
            return result;
        }
        if (end == std::string_view::npos) break;
        text.remove_prefix(end);
    }
    return std::nullopt;
}

} // namespace

const ProcessStamp& SelfStamp() {
    static const ProcessStamp self = [] {
        ProcessStamp stamp;
        stamp.pid = static_cast<DWORD>(getpid());
        if (auto state = ReadProcState(stamp.pid)) stamp.start = state->start;
        return stamp;
    }();
    return self;
}

ProcessState CheckProcess(const ProcessStamp& process) {
    if (process.pid == 0) return ProcessState::Ended;
    std::optional<ProcState> state = ReadProcState(process.pid);
    if (!state) return ProcessState::Ended;
    if (state->start != process.start) return ProcessState::Replaced;
    switch (state->state) {
    case 'Z':
    case 'X':
    case 'x': return ProcessState::Ended;
    case 'T':
    case 't': return ProcessState::Stopped;
    default: return ProcessState::Running;
    }
}

bool IsAlive(const ProcessStamp& process) {
    ProcessState state = CheckProcess(process);
    return state == ProcessState::Running || state == ProcessState::Stopped;
}

} // namespace ce::user
