// The other process of the emulated-time tests, started through the shell:
//   emulated_peer TITLE
// Before it makes its window titled TITLE it is busy for 50 ms of real time
// outside the platform (time must stand still meanwhile). Its window
// answers a sent WM_USER after Sleep(lParam) with GetTickCount, and a posted
// WM_USER + 1 by posting WM_USER + 2 with GetTickCount to the window wParam
// names. WM_CLOSE ends it.
#include <windows.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

LRESULT CALLBACK PeerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_USER: Sleep(static_cast<DWORD>(lParam)); return GetTickCount();
    case WM_USER + 1: PostMessageW(HWND(static_cast<std::uint32_t>(wParam)), WM_USER + 2, GetTickCount(), 0); return 0;
    case WM_CLOSE: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::u16string title;
    for (const char* c = argv[1]; *c; ++c) title += static_cast<char16_t>(*c);
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = PeerProc;
    windowClass.lpszClassName = u"EmulatedPeer";
    RegisterClassW(&windowClass);
    if (!CreateWindowExW(0, u"EmulatedPeer", title.c_str(), 0, 0, 0, 0, 0, NULL, NULL, NULL, nullptr)) return 1;
    MSG message;
    while (GetMessageW(&message, NULL, 0, 0) > 0) DispatchMessageW(&message);
    return 0;
}
