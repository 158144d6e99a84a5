// The player's main window, titled "Quillon Tunes": it obeys WM_COMMAND
// 40029 (play/pause), 40031 (next) and 40032 (previous), notes
// WM_EXITMENULOOP, and closes on WM_CLOSE, which ends the message loop.
#pragma once

#include <windows.h>

#include "player.h"
#include "report.h"

namespace qtp_player {

// Creates the window (visible, so it comes to the front) for the player;
// the player and the report stay the caller's and must outlive the window.
HWND CreatePlayerWindow(Player& player, Report& report);

} // namespace qtp_player
