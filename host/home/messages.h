// The messages that reach the host thread's window: keys from a front end,
// repaint requests from the rows (from any thread), the player's lines, and
// the end of a run.
#pragma once

#include <windows.h>

namespace home {

enum HostMessage : UINT {
    WM_HOME_KEY = WM_APP + 1,         // wParam: KeyKind; lParam: the scheme's index for KeyScheme
    WM_HOME_INVALIDATE = WM_APP + 2,  // lParam: a new Invalidation, which the host deletes
    WM_HOME_PLAYER_LINE = WM_APP + 3, // lParam: a new std::string, which the host deletes
    WM_HOME_END = WM_APP + 4,         // the script is over: end once every pending repaint has come
    WM_HOME_QUIT = WM_APP + 5,        // end now
    WM_HOME_SCREENSHOT = WM_APP + 6,  // lParam: a new Surface, what the window shows, which the host
                                      // writes as a screenshot and deletes
    WM_HOME_RELOAD = WM_APP + 7,      // read the layout and the schemes again and make the rows anew
    WM_HOME_CLOCK = WM_APP + 8,       // a front end's tick: repaint the status bar if its time of day moved on
    WM_HOME_LAST = WM_HOME_CLOCK,
};

// One InvalidateRow call, as the host thread learns of it.
struct Invalidation {
    int row;      // the screen row whose site was called
    DWORD handle; // the handle the row passed
    LONG value;
    DWORD thread; // the calling thread
    LONG cause;   // the host's event in progress when called on the host thread, else -1
};

} // namespace home
