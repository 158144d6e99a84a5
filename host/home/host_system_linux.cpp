// The emulator on the platform stand-in: its settings are environment
// variables, read by the platform on first use.
#include "host/home/host_system.h"

#include "host/common/guarded_file.h"
#include "host/player/registration.h"

#include <ceplatform/clock.h>
#include <ceplatform/gdi.h>

#include <limits.h>
#include <pthread.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <thread>

namespace home {

// Asks the kernel for the running program's own path, so the answer depends neither on the working
// directory nor on how the program was called. If the link cannot be read, the current directory
// stands in.
std::string ProgramDirectory() {
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return ".";
    // readlink writes no terminator; the size passed to it leaves one byte free for this one.
    path[length] = '\0';
    return std::filesystem::path(path).parent_path().string();
}

std::string ProgramBesideThis(const std::string& name) { return ProgramDirectory() + "/" + name + ""; }

// Asks the C library rather than the platform, whose clock may be scaled or emulated. struct tm
// counts years from 1900 and months from 0, so 124 and 2 become 2024 and 3.
CivilTime LocalTimeNow() {
    std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_r(&now, &local);
    CivilTime time;
    time.year = local.tm_year + 1900;
    time.month = local.tm_mon + 1;
    time.day = local.tm_mday;
    time.hour = local.tm_hour;
    time.minute = local.tm_min;
    time.second = local.tm_sec;
    return time;
}

// The environment variable wins over the path built into the program, even when it is set but
// empty.
std::string SamplesDirectory() {
    if (const char* given = getenv("QTP_SAMPLES_DIR")) return given;
    return QTP_SAMPLES_DIR;
}

bool UseWorld(const std::string& directory, const DeviceSettings& device, std::string* error) {
    std::string registry = directory + "/registry.sqlite3";
    std::string desktop = directory + "/desktop";
    std::string screen = std::to_string(device.screenWidth) + "x" + std::to_string(device.screenHeight);
    // Holds references, not copies: the strings above and `device` outlive the loop, and setenv
    // makes its own copy of each value.
    struct Setting {
        const char* name;
        const std::string& value;
    } const settings[] = {
        {"CE_REGISTRY_PATH", registry},          {"CE_DESKTOP_DIR", desktop}, {"CE_DEVICE_VERSION", device.version},
        {"CE_DEVICE_PLATFORM", device.platform}, {"CE_SCREEN_SIZE", screen},
    };
    for (const Setting& s : settings) {
        // The 1 replaces a value inherited from the caller's environment. A failure leaves the
        // settings before it in place.
        if (setenv(s.name, s.value.c_str(), 1) != 0) {
            *error = std::string("cannot set ") + s.name;
            return false;
        }
    }
    return true;
}

// The PE file of a cabinet cannot run here: the Linux build of the module
// serves in its place.
bool RunsInstalledModule() { return false; }

bool SetClockSpeed(double scale, std::string* error) {
    if (!CeSetClockScale(scale)) {
        *error = "the clock cannot run at " + std::to_string(scale) + " times real time";
        return false;
    }
    // The player, started later, runs on the same clock.
    setenv("CE_CLOCK_SCALE", std::to_string(scale).c_str(), 1);
    // The call above changes this process only; the variable carries the scale to its children,
    // 2.5 as "2.500000".
    return true;
}

bool UseEmulatedTime(std::string* error) {
    if (CeStartEmulatedTime()) return true;
    *error = "the emulated clock cannot be set up in the desktop (error " + std::to_string(GetLastError()) + ")";
    return false;
}

bool MapPlayerShellNames(const std::string& program, const std::string& logFile, std::string* error) {
    return qtp_player::RegisterShellNames(program, {"--log", logFile, "--quiet"}, error);
}

bool MakePrivateDirectory(std::string* path, std::string* error) {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "qtp-home-XXXXXX").string();
    // mkdtemp replaces the six X in place, so the pattern must be writable, and creates the
    // directory with access for its owner only.
    if (!mkdtemp(pattern.data())) {
        *error = "cannot make a private directory in " + base.string() + ": " + std::strerror(errno);
        return false;
    }
    *path = pattern;
    return true;
}

bool WritePng(HBITMAP bitmap, const std::string& path, std::string* error) {
    // The callback draws into the temporary name it is handed, while its error names the final
    // path, the one the caller knows.
    return guarded::WriteBeside(
        path,
        [bitmap, &path](const std::string& part, std::string* why) {
            if (CeWriteBitmapPng(bitmap, part.c_str())) return true;
            *why = "cannot write " + path + " (error " + std::to_string(GetLastError()) + ")";
            return false;
        },
        error, 0644);
}

namespace {

// One set for both blocking and waiting: sigwait needs its signals blocked, so the two uses must
// not drift apart.
sigset_t StopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&signals, signal);
    return signals;
}

} // namespace

void HoldStopRequests() {
    sigset_t signals = StopSignals();
    // Threads inherit the mask of the thread that creates them, which is why this has to run
    // before the first one starts.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

void OnStopRequest(std::function<void(const std::string& name, int status, int count)> stop) {
    // The thread owns `stop` and is never joined; it waits for requests until the process ends.
    std::thread([stop = std::move(stop)] {
        sigset_t signals = StopSignals();
        for (int count = 1;; ++count) {
            int signal = 0;
            while (sigwait(&signals, &signal) != 0) {
            }
            // SIGINT, for example, arrives as "SIGINT" with status 130, and SIGTERM as "SIGTERM"
            // with 143.
            stop(sigabbrev_np(signal) ? std::string("SIG") + sigabbrev_np(signal) : std::to_string(signal),
                 128 + signal, count);
        }
    }).detach();
}

// Making a file in a folder takes both write and search permission on it.
bool IsWritableFolder(const std::string& folder) { return access(folder.c_str(), W_OK | X_OK) == 0; }

bool LockStateFolder(const std::string& folder, std::string* holder, std::string* error) {
    std::string path = folder + "/qtp-home.lock";
    // Not inherited: a player that outlives this run holds no lock.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    struct stat st;
    // A symbolic link is refused by the open itself, and a pipe or device by the check for a
    // regular file; O_NONBLOCK keeps the open of a pipe from waiting for its other end.
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *error =
            path + ": cannot be used as the folder's lock (" + (fd < 0 ? std::strerror(errno) : "not a file") + ")";
        if (fd >= 0) close(fd);
        return false;
    }
    // The lock, not the file's existence, marks the folder as taken: the kernel drops it when the
    // process dies, so a file left behind blocks nobody.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            *holder = guarded::ReadWhole(path, 64).bytes;
            while (!holder->empty() && (holder->back() == '\n' || holder->back() == ' ')) holder->pop_back();
            // The holder locks first and writes its number afterwards, so a reader in between can
            // find the file empty.
            if (holder->empty()) *holder = "another process";
        } else {
            *error = "cannot lock " + path + ": " + std::strerror(errno);
        }
        close(fd);
        return false;
    }
    std::string self = std::to_string(getpid()) + "\n";
    // Emptied only once the lock is held, since truncating earlier would wipe the number of the
    // process holding it.
    if (ftruncate(fd, 0) != 0 || pwrite(fd, self.data(), self.size(), 0) != static_cast<ssize_t>(self.size())) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        close(fd);
        return false;
    }
    return true; // the descriptor stays open, and the lock with it, to the end
}

// Looks through the numeric entries of /proc for processes whose parent is this one. If /proc
// cannot be opened, the list is empty.
std::vector<DWORD> ChildProcesses() {
    std::vector<DWORD> children;
    const std::string self = std::to_string(getpid());
    std::error_code ec;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator("/proc", ec)) {
        std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        guarded::ReadResult stat = guarded::ReadWhole(entry.path().string() + "/stat", 4096);
        // pid (command) state ppid ...: the command may hold spaces and parentheses.
        std::size_t paren = stat.bytes.rfind(')');
        // Nothing usable was read, as can happen when a process ends during the scan.
        if (paren == std::string::npos) continue;
        std::size_t ppid = stat.bytes.find(' ', paren + 2);
        if (ppid == std::string::npos) continue;
        std::size_t end = stat.bytes.find(' ', ppid + 1);
        // In "812 (a) b) S 77 ..." the last parenthesis is followed by a space, the state S and
        // the parent 77. State Z is a process that has ended but has not been waited for, so it
        // does not count as running.
        if (stat.bytes.compare(ppid + 1, end - ppid - 1, self) == 0 && stat.bytes[paren + 2] != 'Z')
            children.push_back(static_cast<DWORD>(std::stoul(name)));
    }
    return children;
}

// Zero is refused because kill would take it as this process's whole group, the emulator included.
bool EndProcess(DWORD process) { return process != 0 && kill(static_cast<pid_t>(process), SIGKILL) == 0; }

} // namespace home
