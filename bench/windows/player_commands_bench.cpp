// What a key press costs on the way to a player in another process, on the
// Windows build: the module's lookup of the player's window and the post of
// one command, as the Linux build's player benchmark measures it against the
// stand-in player.
#include <benchmark/benchmark.h>

#include <windows.h>

#include <string>

#include "player/player_control.h"

namespace {

// Starts the player window program beside this one; answers its process
// once its window is up.
HANDLE StartPlayer() {
    WCHAR path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring command(path);
    command = command.substr(0, command.find_last_of(L"\\/") + 1) + L"qtp-bench-player.exe";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(command.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return nullptr;
    CloseHandle(process.hThread);
    for (int i = 0; i < 1000 && !FindWindowW(nullptr, L"Quillon Tunes"); ++i) Sleep(10);
    return process.hProcess;
}

void StopPlayer(HANDLE process) {
    if (HWND player = FindWindowW(nullptr, L"Quillon Tunes")) PostMessageW(player, WM_CLOSE, 0, 0);
    WaitForSingleObject(process, 10000);
    CloseHandle(process);
}

void BM_SendNextTrack(benchmark::State& state) {
    HANDLE player = StartPlayer();
    if (!player || !FindWindowW(nullptr, L"Quillon Tunes")) return state.SkipWithError("the player does not start");
    for (auto _ : state) benchmark::DoNotOptimize(SendNextTrack());
    StopPlayer(player);
}
BENCHMARK(BM_SendNextTrack);

void BM_FindPlayerWindow(benchmark::State& state) {
    HANDLE player = StartPlayer();
    if (!player) return state.SkipWithError("the player does not start");
    for (auto _ : state) benchmark::DoNotOptimize(FindWindowW(nullptr, L"Quillon Tunes"));
    StopPlayer(player);
}
BENCHMARK(BM_FindPlayerWindow);

} // namespace
