// What a key press costs on the way to the player, and how long the player
// takes to come up. The player is the stand-in program, in its own process,
// on a desktop of this run's own; its shell name is mapped in this
// process's (in-memory) registry.
//
// Placement: each benchmark across processes runs twice, with both sides on
// one CPU (cpus:1, as on a single-core phone) and with the other process on
// a second CPU (cpus:2); the CPUs are the first two this process may use.
// Each command is also given as a multiple of its floor under the same
// placement, measured first in the same run (the counter x_floor):
//   PostFloor            the least a post to another process does here: one
//                        non-blocking inotify read (the lookup), a send and
//                        a blocking receive of the answer; the receiver
//                        waits in epoll_wait on several sources, reads one
//                        request, queues it and answers;
//   PreviousTrackFloor   two sends, each waited for as a send must be (poll
//                        on the sender's own queue and the answer), then
//                        one post, to the same receiver.
// SocketRoundTripFloor, a bare round trip over a kept connection, is shown
// for reference.
#include "player/player_control.h"

#include <ceplatform/shell_names.h>
#include <shellapi.h>
#include <windows.h>

#include <benchmark/benchmark.h>

#include <sched.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <deque>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

namespace {

const char16_t kTitle[] = u"Quillon Tunes";

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

void MapShellName() {
    std::u16string path = std::u16string(CE_SHELL_NAMES_KEY) + u"\\QTPLAYER";
    HKEY key = NULL;
    RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    std::u16string program = Wide(QTP_PLAYER);
    std::u16string arguments = u"--quiet";
    RegSetValueExW(key, u"Program", 0, REG_SZ, reinterpret_cast<const BYTE*>(program.c_str()),
                   static_cast<DWORD>((program.size() + 1) * 2));
    RegSetValueExW(key, u"Arguments", 0, REG_SZ, reinterpret_cast<const BYTE*>(arguments.c_str()),
                   static_cast<DWORD>((arguments.size() + 1) * 2));
    RegCloseKey(key);
}

// The first two CPUs this process may use, and what it may use.
struct Placement {
    cpu_set_t allowed{};
    int cpus[2] = {-1, -1};
};
Placement placement;

void Pin(int cpu) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    sched_setaffinity(0, sizeof one, &one);
}

// Runs start (which makes the other process) on the CPU the other side is to
// use, so that the new process inherits it; this thread then goes to the
// first CPU. Undone by the returned guard at the end of the benchmark.
class Placed {
public:
    template <class Start>
    Placed(benchmark::State& state, Start start) {
        const int cpus = static_cast<int>(state.range(0));
        if (placement.cpus[cpus - 1] < 0) {
            state.SkipWithError("fewer CPUs than the placement needs");
            return;
        }
        Pin(placement.cpus[cpus - 1]);
        start();
        Pin(placement.cpus[0]);
        state.SetLabel(cpus == 1 ? "one CPU" : "two CPUs");
        ok_ = true;
    }
    ~Placed() { sched_setaffinity(0, sizeof placement.allowed, &placement.allowed); }
    bool ok() const { return ok_; }

private:
    bool ok_ = false;
};

void Launch(SHELLEXECUTEINFOW& info) {
    info = SHELLEXECUTEINFOW{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpFile = u":QTPLAYER";
    if (!ShellExecuteExW(&info)) info.hProcess = NULL;
}

// The player's process handle once its window is up.
HANDLE WaitForWindow(const SHELLEXECUTEINFOW& info) {
    if (!info.hProcess) return NULL;
    while (!FindWindowW(nullptr, kTitle)) std::this_thread::yield();
    return info.hProcess;
}

HANDLE StartPlayer() {
    SHELLEXECUTEINFOW info;
    Launch(info);
    return WaitForWindow(info);
}

// A player started under the benchmark's placement.
HANDLE StartPlacedPlayer(benchmark::State& state, std::optional<Placed>& placed) {
    SHELLEXECUTEINFOW info{};
    placed.emplace(state, [&] { Launch(info); });
    return placed->ok() ? WaitForWindow(info) : NULL;
}

void StopPlayer(HANDLE process) {
    if (HWND player = FindWindowW(nullptr, kTitle)) SendMessageW(player, WM_CLOSE, 0, 0);
    WaitForSingleObject(process, 10000);
    CloseHandle(process);
}

// Each floor's time per command, in seconds, by placement, once it has run.
double socketFloor[3], postFloor[3], previousTrackFloor[3];

// Runs the work once per iteration; answers the mean time of one.
template <class Work>
double Timed(benchmark::State& state, Work work) {
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) work();
    std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    return state.iterations() ? spent.count() / static_cast<double>(state.iterations()) : 0;
}

void ReportFloor(benchmark::State& state, double seconds, const double (&floor)[3]) {
    double under = floor[state.range(0)];
    if (under > 0) state.counters["x_floor"] = seconds / under;
}

// The floors' packets: as large as the messages' requests and answers.
struct FloorRequest {
    std::uint32_t words[8];
};
struct FloorAnswer {
    std::uint32_t words[6];
};

// The receiving process of the floors: waits on its wake descriptor and
// every connection, reads one request from each that is ready, queues it,
// handles it and answers. Ends when the other side hangs up.
[[noreturn]] void FloorReceiver(std::initializer_list<int> connections) {
    int events = epoll_create1(EPOLL_CLOEXEC);
    int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    for (int fd : connections) {
        epoll_event interest{EPOLLIN, {}};
        interest.data.fd = fd;
        epoll_ctl(events, EPOLL_CTL_ADD, fd, &interest);
    }
    epoll_event interest{EPOLLIN, {}};
    interest.data.fd = wake;
    epoll_ctl(events, EPOLL_CTL_ADD, wake, &interest);
    std::deque<FloorRequest> queue;
    for (;;) {
        epoll_event ready[8];
        int n = epoll_wait(events, ready, 8, -1);
        for (int i = 0; i < n; ++i) {
            FloorRequest request;
            ssize_t got = recv(ready[i].data.fd, &request, sizeof request, MSG_DONTWAIT);
            if (got == 0) _exit(0);
            if (got != static_cast<ssize_t>(sizeof request)) continue;
            queue.push_back(request);
            FloorAnswer answer{{request.words[0], request.words[1]}};
            queue.pop_front();
            send(ready[i].data.fd, &answer, sizeof answer, MSG_DONTWAIT | MSG_NOSIGNAL);
        }
    }
}

// A receiver process with a connection for posts and one for sends, and
// what the sender keeps: the two connections, its own queue's descriptor,
// and the lookup's inotify descriptor.
class FloorPeer {
public:
    FloorPeer(benchmark::State& state, const std::string& watched) {
        int posts[2], sends[2];
        if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, posts) != 0 ||
            socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sends) != 0) {
            state.SkipWithError("no socket");
            return;
        }
        placed_.emplace(state, [&] {
            receiver_ = fork();
            if (receiver_ == 0) {
                close(posts[0]);
                close(sends[0]);
                FloorReceiver({posts[1], sends[1]});
            }
        });
        close(posts[1]);
        close(sends[1]);
        posts_ = posts[0];
        sends_ = sends[0];
        own_ = epoll_create1(EPOLL_CLOEXEC);
        lookup_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        inotify_add_watch(lookup_, watched.c_str(), IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    ~FloorPeer() {
        for (int fd : {posts_, sends_, own_, lookup_})
            if (fd >= 0) close(fd);
        if (receiver_ > 0) waitpid(receiver_, nullptr, 0);
    }
    bool ok() const { return placed_ && placed_->ok() && receiver_ > 0; }

    void Post() {
        char changes[512];
        benchmark::DoNotOptimize(read(lookup_, changes, sizeof changes));
        send(posts_, &request_, sizeof request_, MSG_DONTWAIT | MSG_NOSIGNAL);
        FloorAnswer answer;
        benchmark::DoNotOptimize(recv(posts_, &answer, sizeof answer, 0));
    }

    void Send() {
        send(sends_, &request_, sizeof request_, MSG_NOSIGNAL);
        pollfd waited[2] = {{own_, POLLIN, 0}, {sends_, POLLIN, 0}};
        poll(waited, 2, -1);
        FloorAnswer answer;
        benchmark::DoNotOptimize(recv(sends_, &answer, sizeof answer, MSG_DONTWAIT));
    }

private:
    std::optional<Placed> placed_;
    pid_t receiver_ = -1;
    int posts_ = -1, sends_ = -1, own_ = -1, lookup_ = -1;
    FloorRequest request_{{1, 2, 3, 4}};
};

std::string desktopDir;

void BM_SocketRoundTripFloor(benchmark::State& state) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return state.SkipWithError("no socket");
    pid_t echo = -1;
    Placed placed(state, [&] {
        echo = fork();
        if (echo == 0) {
            close(pair[0]);
            char packet[32];
            ssize_t n;
            while ((n = recv(pair[1], packet, sizeof packet, 0)) > 0)
                send(pair[1], packet, static_cast<std::size_t>(n), 0);
            _exit(0);
        }
    });
    close(pair[1]);
    char packet[32] = {1};
    if (placed.ok())
        socketFloor[state.range(0)] = Timed(state, [&] {
            send(pair[0], packet, sizeof packet, 0);
            benchmark::DoNotOptimize(recv(pair[0], packet, sizeof packet, 0));
        });
    close(pair[0]);
    waitpid(echo, nullptr, 0);
}
BENCHMARK(BM_SocketRoundTripFloor)->ArgName("cpus")->Arg(1)->Arg(2)->UseRealTime();

void BM_PostFloor(benchmark::State& state) {
    FloorPeer peer(state, desktopDir);
    if (peer.ok()) postFloor[state.range(0)] = Timed(state, [&] { peer.Post(); });
}
BENCHMARK(BM_PostFloor)->ArgName("cpus")->Arg(1)->Arg(2)->UseRealTime();

void BM_PreviousTrackFloor(benchmark::State& state) {
    FloorPeer peer(state, desktopDir);
    if (peer.ok())
        previousTrackFloor[state.range(0)] = Timed(state, [&] {
            peer.Send();
            peer.Send();
            peer.Post();
        });
}
BENCHMARK(BM_PreviousTrackFloor)->ArgName("cpus")->Arg(1)->Arg(2)->UseRealTime();

// A running player: the lookup and the post of one command, answered once
// the player's queue holds it.
void BM_SendNextTrack(benchmark::State& state) {
    std::optional<Placed> placed;
    HANDLE player = StartPlacedPlayer(state, placed);
    if (!player) return state.SkipWithError("the player does not start");
    ReportFloor(state, Timed(state, [] { benchmark::DoNotOptimize(SendNextTrack()); }), postFloor);
    StopPlayer(player);
}
BENCHMARK(BM_SendNextTrack)->ArgName("cpus")->Arg(1)->Arg(2)->UseRealTime();

// The lookup alone.
void BM_FindWindowW(benchmark::State& state) {
    HANDLE player = StartPlayer();
    if (!player) return state.SkipWithError("the player does not start");
    for (auto _ : state) benchmark::DoNotOptimize(FindWindowW(nullptr, kTitle));
    StopPlayer(player);
}
BENCHMARK(BM_FindWindowW)->UseRealTime();

// A running player: the lookup, two messages that the player's window
// procedure handles while this thread waits, and one post.
void BM_SendPreviousTrack(benchmark::State& state) {
    std::optional<Placed> placed;
    HANDLE player = StartPlacedPlayer(state, placed);
    if (!player) return state.SkipWithError("the player does not start");
    ReportFloor(state, Timed(state, [] { benchmark::DoNotOptimize(SendPreviousTrack()); }), previousTrackFloor);
    StopPlayer(player);
}
BENCHMARK(BM_SendPreviousTrack)->ArgName("cpus")->Arg(1)->Arg(2)->UseRealTime();

// From the shell call to the player's window being found (looked for
// without pause); the player is closed between runs, outside the timing.
void BM_LaunchToWindow(benchmark::State& state) {
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        std::optional<Placed> placed;
        HANDLE player = StartPlacedPlayer(state, placed);
        auto seen = std::chrono::steady_clock::now();
        if (!player) return state.SkipWithError("the player does not start");
        state.SetIterationTime(std::chrono::duration<double>(seen - start).count());
        StopPlayer(player);
    }
}
BENCHMARK(BM_LaunchToWindow)
    ->ArgName("cpus")
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50);

// A key press with no player running: the module launches it (from a thread
// of its own, which the player's process takes its CPU from), waits for its
// window in 10 ms steps and posts the command. One placement only: both
// sides on one CPU.
void BM_SendNextTrackLaunchingThePlayer(benchmark::State& state) {
    Placed placed(state, [] {});
    if (!placed.ok()) return;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        BOOL sent = SendNextTrack();
        auto done = std::chrono::steady_clock::now();
        if (!sent) return state.SkipWithError("the command did not reach a player");
        state.SetIterationTime(std::chrono::duration<double>(done - start).count());
        HWND window = FindWindowW(nullptr, kTitle);
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        SendMessageW(window, WM_CLOSE, 0, 0);
        // The stand-in lets go of its single-instance lock only as it exits.
        while (std::filesystem::exists("/proc/" + std::to_string(pid))) std::this_thread::yield();
    }
}
BENCHMARK(BM_SendNextTrackLaunchingThePlayer)
    ->ArgName("cpus")
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    std::string pattern = (std::filesystem::temp_directory_path() / "qtp-player-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return 1;
    desktopDir = pattern + "/desktop";
    mkdir(desktopDir.c_str(), 0700);
    setenv("CE_DESKTOP_DIR", desktopDir.c_str(), 1);
    sched_getaffinity(0, sizeof placement.allowed, &placement.allowed);
    for (int cpu = 0, found = 0; cpu < CPU_SETSIZE && found < 2; ++cpu)
        if (CPU_ISSET(cpu, &placement.allowed)) placement.cpus[found++] = cpu;
    setenv("CE_REGISTRY_PATH", ":memory:", 1);
    MapShellName();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(pattern);
    return 0;
}
