// A program started by a test, with its standard output read line by line.
// It is killed and reaped when the test is done with it.
#pragma once

#include "support/proc_file.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace user_test {

class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() {
        Kill(SIGKILL);
        Reap();
        if (out_ >= 0) close(out_);
    }

    // With errors, standard error comes through the same lines.
    bool Start(const std::string& program, const std::vector<std::string>& arguments, bool errors = false) {
        int pipeFds[2];
        if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        if (errors) posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(pipeFds[1]);
        out_ = pipeFds[0];
        if (rc != 0) pid_ = 0;
        return rc == 0;
    }

    // The next line of output, or nothing when the program ends (or says
    // nothing for a long time: a bound, not a measurement).
    std::optional<std::string> ReadLine(std::chrono::milliseconds bound = std::chrono::seconds(20)) {
        auto deadline = std::chrono::steady_clock::now() + bound;
        for (;;) {
            std::size_t end = buffered_.find('\n');
            if (end != std::string::npos) {
                std::string line = buffered_.substr(0, end);
                buffered_.erase(0, end + 1);
                return line;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd ready{out_, POLLIN, 0};
            if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
            char chunk[512];
            ssize_t n = read(out_, chunk, sizeof chunk);
            if (n <= 0) {
                ended_ = true;
                return std::nullopt;
            }
            buffered_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    pid_t Pid() const { return pid_; }
    // Whether ReadLine has seen the end of the output (not a bound).
    bool OutputEnded() const { return ended_; }

    void Kill(int signal) {
        if (pid_ > 0) kill(pid_, signal);
    }

    // The exit status (as waitpid gives it), once.
    int Reap() {
        int status = -1;
        if (pid_ > 0) waitpid(pid_, &status, 0);
        pid_ = 0;
        return status;
    }

private:
    pid_t pid_ = 0;
    int out_ = -1;
    bool ended_ = false;
    std::string buffered_;
};

// The state letter of a process in /proc, or 0 when it is gone.
inline char ProcessState(pid_t pid) {
    std::optional<std::string> read = qtp::test::ReadProcFile("/proc/" + std::to_string(pid) + "/stat");
    if (!read) return 0;
    const std::string& stat = *read;
    std::size_t paren = stat.rfind(')');
    return paren != std::string::npos && paren + 2 < stat.size() ? stat[paren + 2] : 0;
}

} // namespace user_test
