/*
 * Starts a program with fork and execve, carries its output back through pipes, and collects its
 * exit status. Start must succeed before the reading calls have a pipe to read. ReadLine and
 * Finish share one buffer, so text that ReadLine took in but did not hand out still reaches the
 * result of Finish. A process id of 0 marks a child that is already reaped or was not started,
 * which turns Kill and Reap into harmless calls.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace qtp::test {
namespace {

// Inherited entries whose name appears in the changes are dropped first, then the changes that
// have a value are appended, so a replaced name does not occur twice. With A=1, B=1, C=3 inherited
// and changes of A to nullopt and B to 2, the result is C=3, B=2.
std::vector<std::string> MergedEnvironment(const ChildEnvironment& changes) {
    std::vector<std::string> merged;
    for (char** entry = environ; *entry; ++entry) {
        std::string text = *entry;
        if (!changes.count(text.substr(0, text.find('=')))) merged.push_back(text);
    }
    for (const auto& [key, value] : changes)
        if (value) merged.push_back(key + "=" + *value);
    return merged;
}

// A name without a slash is looked for along PATH, as a shell would.
std::string Located(const std::string& program) {
    if (program.find('/') != std::string::npos) return program;
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        // An empty entry in PATH means the current directory: "/a::/b" tries /a/x, ./x and /b/x
        // for the name x.
        std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return program;
}

void CloseBoth(int ends[2]) {
    for (int i = 0; i < 2; ++i)
        if (ends[i] >= 0) close(ends[i]);
}

} // namespace

// The kill comes first because waitpid would otherwise block for as long as the child cared to
// run.
ChildProcess::~ChildProcess() {
    Kill(SIGKILL);
    Reap();
    if (out_ >= 0) close(out_);
    if (errors_ >= 0) close(errors_);
}

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& arguments,
                         const ChildOptions& options) {
    // The path, the arguments and the environment are all built before the fork, as allocating
    // memory in the child is not safe if another thread held the allocator's lock.
    const std::string file = Located(program);
    std::vector<std::string> environment = MergedEnvironment(options.environment);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    // These pointers lead into the strings of `environment`, which must not change or go away
    // before execve.
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    // The child writes why it could not run the program into `failure`;
    // the end of that pipe without a word means the program runs.
    int out[2] = {-1, -1}, errors[2] = {-1, -1}, failure[2] = {-1, -1};
    // Close-on-exec lets a successful execve shut the child's end of `failure`. The copies that
    // dup2 makes do not inherit the flag, so the program keeps its output and error streams.
    if (pipe2(out, O_CLOEXEC) != 0 || (options.errors == ChildErrors::Apart && pipe2(errors, O_CLOEXEC) != 0) ||
        pipe2(failure, O_CLOEXEC) != 0) {
        CloseBoth(out), CloseBoth(errors), CloseBoth(failure);
        return false;
    }
    const int errorsInto = options.errors == ChildErrors::WithOutput ? out[1]
                           : options.errors == ChildErrors::Apart    ? errors[1]
                                                                     : -1;
    pid_t pid = fork();
    if (pid == 0) {
        // Only calls that are safe between fork and exec.
        if (options.addressSpace) {
            rlimit limit{options.addressSpace, options.addressSpace};
            setrlimit(RLIMIT_AS, &limit);
        }
        // The child starts in `directory`: relative paths of the arguments are its.
        if ((options.directory.empty() || chdir(options.directory.c_str()) == 0) && dup2(out[1], STDOUT_FILENO) >= 0 &&
            (errorsInto < 0 || dup2(errorsInto, STDERR_FILENO) >= 0))
            execve(file.c_str(), argv.data(), envp.data());
        int reason = errno;
        ssize_t ignored = write(failure[1], &reason, sizeof reason);
        (void)ignored;
        // _exit skips the exit handlers and the stdio buffers copied from the parent, which exit
        // would run and flush a second time.
        _exit(127);
    }
    // While the parent held these write ends open, its reads could not come to an end.
    close(out[1]);
    if (errors[1] >= 0) close(errors[1]);
    close(failure[1]);
    int reason = 0;
    // Blocks until the child has either run the program (0 bytes) or reported an errno; -1 also
    // stands for a failed fork.
    ssize_t told = pid > 0 ? read(failure[0], &reason, sizeof reason) : -1;
    close(failure[0]);
    if (told != 0) {
        if (pid > 0) waitpid(pid, nullptr, 0);
        close(out[0]);
        if (errors[0] >= 0) close(errors[0]);
        return false;
    }
    pid_ = pid;
    out_ = out[0];
    errors_ = errors[0];
    return true;
}

std::optional<std::string> ChildProcess::ReadLine(std::chrono::milliseconds bound) {
    auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        // One read can bring several lines: after "a\nb\nc", two calls answer "a" and "b" without
        // reading, and "c" waits for its newline.
        std::size_t end = buffered_.find('\n');
        if (end != std::string::npos) {
            std::string line = buffered_.substr(0, end);
            buffered_.erase(0, end + 1);
            return line;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd ready{out_, POLLIN, 0};
        // A timeout or an interrupted poll goes back to the top, where the deadline decides.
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

ChildResult ChildProcess::Finish(int seconds, const std::function<void(int pid, const std::string& output)>& watch) {
    ChildResult result;
    result.output = std::move(buffered_);
    buffered_.clear();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // poll ignores a negative descriptor, so errors that are not kept apart need no case of their
    // own.
    pollfd fds[2] = {{out_, POLLIN, 0}, {errors_, POLLIN, 0}};
    std::string* into[2] = {&result.output, &result.errors};
    int open = (fds[0].fd >= 0) + (fds[1].fd >= 0);
    while (open > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.overran = true;
            Kill(SIGKILL);
            break;
        }
        // Both pipes are watched together, since a child blocked on one full pipe would not finish
        // the other.
        if (poll(fds, 2, static_cast<int>(left.count())) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char chunk[4096];
            ssize_t n = read(fds[i].fd, chunk, sizeof chunk);
            if (n > 0) {
                into[i]->append(chunk, static_cast<std::size_t>(n));
                if (i == 0 && watch) watch(pid_, result.output);
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (pollfd& fd : fds)
        if (fd.fd >= 0) close(fd.fd);
    out_ = errors_ = -1;
    ended_ = true;
    if (pid_ > 0) {
        int status = 0;
        rusage usage{};
        wait4(pid_, &status, 0, &usage);
        // The id may be reused once the child is reaped, so a later Kill must not find it here.
        pid_ = 0;
        result.peakKiB = usage.ru_maxrss;
        // An exit with 3 gives exitCode 3 and signal 0; a death by SIGKILL leaves exitCode at -1
        // and sets signal to 9.
        if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    }
    return result;
}

void ChildProcess::Kill(int signal) {
    if (pid_ > 0) kill(pid_, signal);
}

int ChildProcess::Reap() {
    int status = -1;
    if (pid_ > 0) waitpid(pid_, &status, 0);
    pid_ = 0;
    return status;
}

ChildResult RunChild(const std::string& program, const std::vector<std::string>& arguments,
                     const ChildEnvironment& environment) {
    ChildProcess child;
    ChildOptions options;
    options.environment = environment;
    if (!child.Start(program, arguments, options)) throw std::runtime_error("cannot start " + program);
    return child.Finish();
}

// The key must start the line and be followed by a space, and the first such line wins: "rows"
// finds 12 in "rows 12" but passes over "rowsets 3".
std::optional<std::string> ReportedValue(const std::string& output, const std::string& key) {
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
        if (line.compare(0, key.size() + 1, key + " ") == 0) return line.substr(key.size() + 1);
    return std::nullopt;
}

std::string BinFile(const std::string& name) {
    const char* dir = std::getenv("QTP_BIN_DIR");
    if (!dir) throw std::runtime_error("QTP_BIN_DIR is not set");
    return std::string(dir) + "/" + name;
}

} // namespace qtp::test
