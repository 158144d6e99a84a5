// Finding or launching the media player, and its commands.
#include "player/player_control.h"

#include "contract/player_commands.h"

#include <shellapi.h>
#include <string.h>

namespace {

// The wait for a launched player: after one immediate second look, at most
// this many cycles of a look and a 10 ms sleep.
const int PlayerWaitCycles = 101;
const DWORD PlayerPollIntervalMs = 10;

HWND FindPlayerWindow() { return FindWindowW(NULL, PLAYER_WINDOW_TITLE); }

BOOL PostPlayerCommand(WPARAM command) {
    HWND player = FindOrLaunchPlayer();
    if (!player) return 0;
    return PostMessageW(player, WM_COMMAND, command, 0);
}

} // namespace

DWORD WINAPI LaunchPlayerThread(LPVOID parameter) {
    SHELLEXECUTEINFO info;
    memset(&info, 0, sizeof(info));
    info.cbSize = sizeof(info);
    info.lpVerb = TEXT("open");
    info.lpFile = static_cast<LPCWSTR>(parameter);
    info.nShow = SW_HIDE;
    return ShellExecuteEx(&info);
}

HWND FindOrLaunchPlayer() {
    LPCWSTR shellName = GetPlayerShellName();
    HWND player = FindPlayerWindow();
    if (player) return player;

    HWND previousForeground = GetForegroundWindow();
    HANDLE launcher = CreateThread(NULL, 0, LaunchPlayerThread, const_cast<WCHAR*>(shellName), 0, NULL);

    player = FindPlayerWindow();
    for (int cycle = 0; !player && cycle < PlayerWaitCycles; ++cycle) {
        player = FindPlayerWindow();
        if (!player) Sleep(PlayerPollIntervalMs);
    }
    if (player) SetForegroundWindow(previousForeground);
    if (launcher) CloseHandle(launcher);
    return player;
}

BOOL SendPlayPause() { return PostPlayerCommand(PlayerCommandPlayPause); }

BOOL SendNextTrack() { return PostPlayerCommand(PlayerCommandNextTrack); }

BOOL SendPreviousTrack() {
    HWND player = FindOrLaunchPlayer();
    if (!player) return 0;
    SendMessageW(player, WM_COMMAND, PlayerCommandPreviousTrack, 0);
    SendMessageW(player, WM_EXITMENULOOP, 1, 0);
    return PostMessageW(player, WM_COMMAND, PlayerCommandPreviousTrack, 0);
}

int ClosePlayer() {
    // Only a running player is asked: launching one just to close it would
    // hold the caller up for a second and flash the player for nothing.
    HWND player = FindPlayerWindow();
    if (player) SendMessageW(player, WM_CLOSE, 0, 0);
    return 0;
}
