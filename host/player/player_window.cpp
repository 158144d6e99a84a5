/*
 * Connects window messages to the player and passes the line each one returns to the report.
 * Closing runs in steps: WM_CLOSE reports and destroys the window, which sends WM_DESTROY, which
 * posts the quit message that ends the caller's loop.
 */
#include "player_window.h"

#include "contract/player_commands.h"

namespace qtp_player {

namespace {

const WCHAR kClassName[] = TEXT("QuillonTunesPlayer");

// One player window per process.
Player* thePlayer = nullptr;
Report* theReport = nullptr;

LRESULT CALLBACK PlayerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // The identifier is in the low word; the high word tells where the command came from.
    case WM_COMMAND: theReport->Line(thePlayer->Command(LOWORD(wParam))); return 0;
    case WM_EXITMENULOOP: theReport->Line(thePlayer->MenuLoopEnded()); return 0;
    case WM_CLOSE:
        theReport->Line(thePlayer->Closing());
        DestroyWindow(window);
        return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

HWND CreatePlayerWindow(Player& player, Report& report) {
    // Both pointers are set before the window exists, because the procedure uses them without a
    // check.
    thePlayer = &player;
    theReport = &report;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = PlayerWindowProc;
    windowClass.lpszClassName = kClassName;
    if (!RegisterClassW(&windowClass)) return NULL;
    return CreateWindowExW(0, kClassName, PLAYER_WINDOW_TITLE, WS_OVERLAPPED | WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, NULL, NULL, NULL, nullptr);
}

} // namespace qtp_player
