// A file of /proc read with plain calls: its process may end during the
// read, which fails it (a stream's buffer would throw for it instead); and
// what a process's stat file says of it.
#pragma once

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace qtp::test {

// The whole file, or nothing when it cannot be opened or read (its process
// is gone).
inline std::optional<std::string> ReadProcFile(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(got));
    close(fd);
    if (got < 0) return std::nullopt;
    return text;
}

// Of /proc/PID/stat: the state letter ('Z' for ended and not yet reaped),
// the parent, and the start time in clock ticks after boot.
struct ProcStat {
    pid_t pid = 0;
    char state = 0;
    pid_t parent = 0;
    unsigned long long start = 0;
};

// Nothing when the process is gone.
inline std::optional<ProcStat> ReadProcStat(pid_t pid) {
    std::optional<std::string> text = ReadProcFile("/proc/" + std::to_string(pid) + "/stat");
    if (!text) return std::nullopt;
    // The command's name, in parentheses, may hold spaces and parentheses
    // itself: the fields start after the last ')'. The state is field 3, the
    // start time field 22.
    std::size_t paren = text->rfind(')');
    if (paren == std::string::npos) return std::nullopt;
    std::istringstream fields(text->substr(paren + 1));
    ProcStat stat;
    stat.pid = pid;
    std::string skipped;
    if (!(fields >> stat.state >> stat.parent)) return std::nullopt;
    for (int field = 5; field < 22; ++field) fields >> skipped;
    if (!(fields >> stat.start)) return std::nullopt;
    return stat;
}

// The state letter of a process, or 0 when it is gone.
inline char ProcessState(pid_t pid) {
    std::optional<ProcStat> stat = ReadProcStat(pid);
    return stat ? stat->state : 0;
}

// The processes whose parent is `parent`, ended ones not yet reaped too.
inline std::vector<ProcStat> ChildrenOf(pid_t parent) {
    std::vector<ProcStat> children;
    std::error_code ec;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::optional<ProcStat> stat = ReadProcStat(static_cast<pid_t>(std::stol(name)));
        if (stat && stat->parent == parent) children.push_back(*stat);
    }
    return children;
}

} // namespace qtp::test
