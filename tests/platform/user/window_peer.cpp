// The other process of the cross-process tests: one window with the title
// given, and a line on standard output for each WM_COMMAND it handles.
//
//   window_peer TITLE [--wait-send]
//
// It prints "ready" once its window exists, then per command
// "command <id> sent" or "command <id> posted". Its window also answers:
//   PeerEcho       wParam * 2 + lParam
//   PeerCallBack   sends WM_COMMAND 77 to the window wParam names and answers
//                  that result + 1
//   PeerHang       prints "hanging" and never returns
// With --wait-send it takes its first message only once a sent one is
// waiting, and does not return from command 1 until another sent message is
// waiting (so the recorded cross-thread order can be replayed without
// sleeps).
#include <windows.h>

#include "platform/user/peer_messages.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <thread>

namespace {

bool waitSend = false;

void WaitForSentMessage() {
    while (!(HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE)) std::this_thread::yield();
}

LRESULT CALLBACK PeerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        std::printf("command %u %s\n", static_cast<unsigned>(wParam), InSendMessage() ? "sent" : "posted");
        std::fflush(stdout);
        if (waitSend && wParam == 1) WaitForSentMessage();
        return 0;
    case PeerEcho: return static_cast<LRESULT>(wParam * 2) + lParam;
    case PeerCallBack: return SendMessageW(HWND(static_cast<std::uint32_t>(wParam)), WM_COMMAND, 77, 0) + 1;
    case PeerHang:
        std::printf("hanging\n");
        std::fflush(stdout);
        for (;;) pause();
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    waitSend = argc > 2 && std::strcmp(argv[2], "--wait-send") == 0;
    std::u16string title;
    for (const char* c = argv[1]; *c; ++c) title += static_cast<char16_t>(*c);

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = PeerProc;
    windowClass.lpszClassName = u"PeerClass";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, u"PeerClass", title.c_str(), 0, 0, 0, 0, 0, NULL, NULL, NULL, nullptr);
    if (!window) return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    if (waitSend) WaitForSentMessage();
    MSG message;
    while (GetMessageW(&message, NULL, 0, 0) > 0) DispatchMessageW(&message);
    return 0;
}
