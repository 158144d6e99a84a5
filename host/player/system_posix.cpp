// The player on the platform stand-in: termination signals, a lock file in
// the desktop directory, log files through file descriptors.
#include "system.h"

#include <ceplatform/desktop.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

namespace qtp_player {

namespace {

sigset_t TerminationSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGHUP);
    return signals;
}

} // namespace

std::string ProgramPath() {
    char program[PATH_MAX];
    return realpath("/proc/self/exe", program) ? program : "";
}

// Blocked before any thread starts, so that only the waiting thread takes
// them.
void PrepareTermination() {
    sigset_t signals = TerminationSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

// The first signal asks the window to close, as often as the post is
// refused while its queue is full; when the window has not closed within
// kCloseBound, or a second signal comes, the process ends there and then
// (the window's main thread may be stuck, writing to a log that nobody
// reads). The lock and the desktop entry go with the process.
void CloseOnTermination(HWND window) {
    std::thread([window] {
        const auto kCloseBound = std::chrono::seconds(2);
        sigset_t signals = TerminationSignals();
        int signal = 0;
        while (sigwait(&signals, &signal) != 0) {
        }
        auto deadline = std::chrono::steady_clock::now() + kCloseBound;
        bool posted = false;
        for (;;) {
            if (!posted) posted = PostMessageW(window, WM_CLOSE, 0, 0) != FALSE;
            auto left = deadline - std::chrono::steady_clock::now();
            if (left <= std::chrono::steady_clock::duration::zero()) break;
            auto wait =
                posted ? left : std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(20));
            auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
            timespec timeout{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
            int again = sigtimedwait(&signals, nullptr, &timeout);
            if (again > 0) break;
        }
        _exit(128 + signal);
    }).detach();
}

void LetGoOfOutput() {
    std::fflush(stdout);
    std::fflush(stderr);
    int nowhere = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (nowhere < 0) return;
    dup2(nowhere, STDOUT_FILENO);
    dup2(nowhere, STDERR_FILENO);
    close(nowhere);
}

std::intptr_t TakeDesktopLock(std::string* error) {
    DWORD size = CeGetDesktopDirectory(nullptr, 0);
    std::vector<char> directory(size + 1);
    if (size == 0 || CeGetDesktopDirectory(directory.data(), size + 1) == 0) {
        *error = "the desktop directory cannot be used (error " + std::to_string(GetLastError()) + ")";
        return -1;
    }
    std::string path = std::string(directory.data()) + "/qtp-player.lock";
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = "cannot open " + path + ": " + std::strerror(errno);
        return -1;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) *error = "cannot lock " + path + ": " + std::strerror(errno);
        close(fd);
        return -1;
    }
    return fd;
}

void ReleaseDesktopLock(std::intptr_t lock) {
    if (lock >= 0) close(static_cast<int>(lock));
}

std::intptr_t OpenAppendFile(const std::string& path, std::string* error) {
    // Opened without waiting: a pipe that nobody reads is refused, not
    // waited on for good.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) {
        *error = "cannot open the log " + path + ": " +
                 (errno == ENXIO ? std::string("a pipe that nobody reads") : std::strerror(errno));
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

void AppendToFile(std::intptr_t file, const std::string& text) {
    ssize_t written = write(static_cast<int>(file), text.data(), text.size());
    (void)written;
}

void CloseFile(std::intptr_t file) {
    if (file >= 0) close(static_cast<int>(file));
}

} // namespace qtp_player
