// Player control: finding, launching and commanding the media player. No
// state is kept: every command works the player's window, the platform kind
// and the launch name out anew.
#pragma once

#include <windows.h>

// Platform kinds: 1 "Palm PC2", 2 "PocketPC", 3 "SmartPhone", 99 another
// type (all on version 3); 4 "SmartPhone" on version 4; -1 otherwise.
int GetPlatformKind();

// ":QTPLAYER3" on platform kind 3, else ":QTPLAYER" (static storage).
LPCWSTR GetPlayerShellName();

// Thread routine: launches the player through the shell name given as its
// parameter; the exit code is ShellExecuteEx's result.
DWORD WINAPI LaunchPlayerThread(LPVOID parameter);

// The player's main window, launching the player when it is not running and
// waiting up to about one second for its window; null when it did not come.
HWND FindOrLaunchPlayer();

// Post one command; nonzero when it was queued, 0 when there is no player.
BOOL SendPlayPause();
BOOL SendNextTrack();
// Sends the previous-track command and the end of the menu loop, then posts
// the command once more; the result of that post.
BOOL SendPreviousTrack();

// Asks a running player to close; never launches one. Always 0.
int ClosePlayer();
