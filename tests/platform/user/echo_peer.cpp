// The other process of the tests of windows in other processes, on both
// builds:
//
//   echo_peer TITLE REPORT
//
// makes one window of class "EchoPeerClass" with that (ASCII) title and
// reads its messages until the window is closed. REPORT is the handle value
// (hex) of the test's window, to which it posts PeerReport for each
// WM_COMMAND (wParam: the command's id, lParam: 1 when it was sent). Its
// window also answers
//   PeerEcho       wParam * 2 + lParam
//   PeerCallBack   sends WM_COMMAND 77 to the window wParam names and answers
//                  that result + 1
#include "platform/user/peer_messages.h"
#include "support/window_handle.h"
#include "support/wtext.h"

#include <cstdlib>
#include <cstring>

namespace {

using qtp::test::WindowHandle;

HWND report = NULL;

LRESULT CALLBACK PeerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND: PostMessageW(report, PeerReport, wParam, InSendMessage() ? 1 : 0); return 0;
    case PeerEcho: return static_cast<LRESULT>(wParam * 2) + lParam;
    case PeerCallBack: return SendMessageW(WindowHandle(wParam), WM_COMMAND, 77, 0) + 1;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    report = WindowHandle(std::strtoul(argv[2], nullptr, 16));
    WText title(argv[1], argv[1] + std::strlen(argv[1]));
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = PeerProc;
    windowClass.lpszClassName = TEXT("EchoPeerClass");
    if (!RegisterClassW(&windowClass)) return 1;
    if (!CreateWindowExW(0, TEXT("EchoPeerClass"), title.c_str(), 0, 0, 0, 0, 0, NULL, NULL, NULL, nullptr)) return 1;
    MSG message;
    while (GetMessageW(&message, NULL, 0, 0) > 0) DispatchMessageW(&message);
    return 0;
}
