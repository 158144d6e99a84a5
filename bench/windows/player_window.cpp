// A player window in a process of its own, for the Windows build's command
// benchmark: titled as the player is, it takes the commands posted to it
// and ends with WM_CLOSE.
#include <windows.h>

namespace {

LRESULT CALLBACK PlayerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

int main() {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = PlayerProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"QtpBenchPlayer";
    if (!RegisterClassW(&windowClass)) return 1;
    HWND window = CreateWindowW(L"QtpBenchPlayer", L"Quillon Tunes", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                                windowClass.hInstance, nullptr);
    if (!window) return 1;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    return 0;
}
