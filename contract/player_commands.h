// The media player's side of the contract: the title of its main window,
// its launch shell names and the commands it obeys.
#pragma once

#include <windows.h>

// The player's main window title, searched for with no window class.
#define PLAYER_WINDOW_TITLE TEXT("Quillon Tunes")

// Launch names: ":QTPLAYER3" on platform kind 3, ":QTPLAYER" on every other.
#define PLAYER_SHELL_NAME TEXT(":QTPLAYER")
#define PLAYER_SHELL_NAME_KIND3 TEXT(":QTPLAYER3")

// Commands, in the wParam of WM_COMMAND with lParam 0.
const WPARAM PlayerCommandPlayPause = 40029;
const WPARAM PlayerCommandNextTrack = 40031;
const WPARAM PlayerCommandPreviousTrack = 40032;
