// What a key press costs on the way to the player, and how long the player
// takes to come up. The player is the stand-in program, in its own process,
// on a desktop of this run's own; its shell name is mapped in this
// process's (in-memory) registry. The commands are also given as a multiple
// of SocketRoundTripFloor, a bare round trip to another process over a kept
// connection, measured first in the same run (the counter "floors").
#include "player/player_control.h"

#include <ceplatform/shell_names.h>
#include <shellapi.h>
#include <windows.h>

#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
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

// Starts the player and answers its process handle once its window is up.
HANDLE StartPlayer() {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpFile = u":QTPLAYER";
    if (!ShellExecuteExW(&info)) return NULL;
    while (!FindWindowW(nullptr, kTitle)) std::this_thread::yield();
    return info.hProcess;
}

void StopPlayer(HANDLE process) {
    if (HWND player = FindWindowW(nullptr, kTitle)) SendMessageW(player, WM_CLOSE, 0, 0);
    WaitForSingleObject(process, 10000);
    CloseHandle(process);
}

// The floor's time per round trip, in seconds, once it has run.
double floorSeconds = 0;

// Runs the work once per iteration; answers the mean time of one.
template <class Work>
double Timed(benchmark::State& state, Work work) {
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) work();
    std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    return state.iterations() ? spent.count() / static_cast<double>(state.iterations()) : 0;
}

void ReportFloors(benchmark::State& state, double seconds) {
    if (floorSeconds > 0) state.counters["floors"] = seconds / floorSeconds;
}

// The floor: one 32-byte packet to a thread of another process and its
// answer back, over a kept sequenced-packet connection.
void BM_SocketRoundTripFloor(benchmark::State& state) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return state.SkipWithError("no socket");
    pid_t echo = fork();
    if (echo == 0) {
        close(pair[0]);
        char packet[32];
        ssize_t n;
        while ((n = recv(pair[1], packet, sizeof packet, 0)) > 0) send(pair[1], packet, static_cast<std::size_t>(n), 0);
        _exit(0);
    }
    close(pair[1]);
    char packet[32] = {1};
    floorSeconds = Timed(state, [&] {
        send(pair[0], packet, sizeof packet, 0);
        benchmark::DoNotOptimize(recv(pair[0], packet, sizeof packet, 0));
    });
    close(pair[0]);
    waitpid(echo, nullptr, 0);
}
BENCHMARK(BM_SocketRoundTripFloor)->UseRealTime();

// A running player: the lookup and the post of one command, answered once
// the player's queue holds it.
void BM_SendNextTrack(benchmark::State& state) {
    HANDLE player = StartPlayer();
    if (!player) return state.SkipWithError("the player does not start");
    ReportFloors(state, Timed(state, [] { benchmark::DoNotOptimize(SendNextTrack()); }));
    StopPlayer(player);
}
BENCHMARK(BM_SendNextTrack)->UseRealTime();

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
    HANDLE player = StartPlayer();
    if (!player) return state.SkipWithError("the player does not start");
    ReportFloors(state, Timed(state, [] { benchmark::DoNotOptimize(SendPreviousTrack()); }));
    StopPlayer(player);
}
BENCHMARK(BM_SendPreviousTrack)->UseRealTime();

// From the shell call to the player's window being found (looked for
// without pause); the player is closed between runs, outside the timing.
void BM_LaunchToWindow(benchmark::State& state) {
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        HANDLE player = StartPlayer();
        auto seen = std::chrono::steady_clock::now();
        if (!player) return state.SkipWithError("the player does not start");
        state.SetIterationTime(std::chrono::duration<double>(seen - start).count());
        StopPlayer(player);
    }
}
BENCHMARK(BM_LaunchToWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

// A key press with no player running: the module launches it, waits for its
// window in 10 ms steps and posts the command.
void BM_SendNextTrackLaunchingThePlayer(benchmark::State& state) {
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
BENCHMARK(BM_SendNextTrackLaunchingThePlayer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    std::string pattern = (std::filesystem::temp_directory_path() / "qtp-player-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return 1;
    setenv("CE_DESKTOP_DIR", (pattern + "/desktop").c_str(), 1);
    setenv("CE_REGISTRY_PATH", ":memory:", 1);
    MapShellName();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(pattern);
    return 0;
}
