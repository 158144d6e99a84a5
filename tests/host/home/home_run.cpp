#include "home_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace home_test {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string SourceFile(const std::string& path) { return std::string(std::getenv("QTP_SOURCE_DIR")) + "/" + path; }
std::string BuiltProgram(const std::string& name) { return std::string(std::getenv("QTP_BIN_DIR")) + "/" + name; }

Finished RunProgram(const std::string& program, const std::vector<std::string>& arguments, const std::string& cwd,
                    const Bounds& bounds) {
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("no pipes");
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("cannot start " + program);
    if (pid == 0) {
        // Only calls that are safe between fork and exec.
        if (bounds.addressSpace) {
            rlimit limit{bounds.addressSpace, bounds.addressSpace};
            setrlimit(RLIMIT_AS, &limit);
        }
        // The child starts in `cwd`: relative paths of the arguments are its.
        if (chdir(cwd.c_str()) != 0 || dup2(out[1], STDOUT_FILENO) < 0 || dup2(err[1], STDERR_FILENO) < 0) _exit(127);
        execve(program.c_str(), argv.data(), environ);
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    Finished finished;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(bounds.seconds);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* into[2] = {&finished.output, &finished.errors};
    int open = 2;
    while (open > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            finished.overran = true;
            kill(pid, SIGKILL);
            break;
        }
        if (poll(fds, 2, static_cast<int>(left.count())) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char chunk[4096];
            ssize_t n = read(fds[i].fd, chunk, sizeof chunk);
            if (n > 0) {
                into[i]->append(chunk, static_cast<std::size_t>(n));
                if (i == 0 && bounds.watch) bounds.watch(pid, finished.output);
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (pollfd& fd : fds)
        if (fd.fd >= 0) close(fd.fd);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    finished.peakKiB = usage.ru_maxrss;
    if (WIFEXITED(status)) finished.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) finished.signal = WTERMSIG(status);
    return finished;
}

Picture::Picture(const std::string& path) : bitmap_(CeReadPng(path.c_str())) {
    if (bitmap_) CeGetBitmapPixels(bitmap_, &pixels_);
}

Picture::~Picture() {
    if (bitmap_) DeleteObject(bitmap_);
}

std::vector<nlohmann::json> ReadTrace(const std::string& path) {
    std::vector<nlohmann::json> events;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) events.push_back(nlohmann::json::parse(line));
    return events;
}

std::vector<nlohmann::json> EventsOf(const std::vector<nlohmann::json>& trace, const std::string& kind,
                                     const std::string& part) {
    std::vector<nlohmann::json> found;
    for (const nlohmann::json& event : trace)
        if (event["kind"] == kind && event["text"].get<std::string>().find(part) != std::string::npos)
            found.push_back(event);
    return found;
}

} // namespace home_test
