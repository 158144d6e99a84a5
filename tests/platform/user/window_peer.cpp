// The other process of the cross-process tests.
//
//   window_peer TITLE [--wait-send | --no-pump | --windows N]   (\\uXXXX in TITLE: that UTF-16 unit)
//   window_peer --find TITLE
//   window_peer --send HWND
//
// With a title it makes one window with that title, prints "ready" once the
// window exists, then per command "command <id> sent" or "command <id>
// posted". Its window also answers:
//   PeerEcho       wParam * 2 + lParam
//   PeerCallBack   sends WM_COMMAND 77 to the window wParam names and answers
//                  that result + 1
//   PeerHang       prints "hanging" and never returns
//   PeerRename     takes the title "Renamed", prints "renamed"
//   PeerDestroy    destroys the window, prints "destroyed", and keeps running
// With --wait-send it takes its first message only once a sent one is
// waiting, and does not return from command 1 until another sent message is
// waiting (so the recorded cross-thread order can be replayed without
// sleeps). With --no-pump it reads no message until it gets SIGUSR1. With
// --windows N it makes N more windows, titled "Many", before "ready".
//
// --find prints "found" or "none" for a lookup of the title; --send sends
// PeerEcho 1, 2 to the window (its handle value in hex) and prints the
// answer.
#include <windows.h>

#include "platform/user/peer_messages.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

bool waitSend = false;
bool destroyedOnRequest = false;

void WaitForSentMessage() {
    while (!(HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE)) std::this_thread::yield();
}

void Say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// ASCII text, with \\uXXXX for any UTF-16 unit.
std::u16string Wide(const char* text) {
    std::u16string wide;
    for (const char* c = text; *c; ++c) {
        if (c[0] == '\\' && c[1] == 'u' && std::strlen(c) >= 6) {
            wide += static_cast<char16_t>(std::strtoul(std::string(c + 2, 4).c_str(), nullptr, 16));
            c += 5;
        } else {
            wide += static_cast<char16_t>(*c);
        }
    }
    return wide;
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
        Say("hanging");
        for (;;) pause();
    case PeerRename:
        SetWindowTextW(window, u"Renamed");
        Say("renamed");
        return 0;
    case PeerDestroy:
        destroyedOnRequest = true;
        DestroyWindow(window);
        Say("destroyed");
        return 0;
    case WM_DESTROY:
        if (!destroyedOnRequest) PostQuitMessage(0);
        return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

int Find(const char* title) {
    Say(FindWindowW(nullptr, Wide(title).c_str()) ? "found" : "none");
    return 0;
}

int Send(const char* handle) {
    HWND target(static_cast<std::uint32_t>(std::strtoul(handle, nullptr, 16)));
    Say("sending");
    std::printf("answer %ld\n", static_cast<long>(SendMessageW(target, PeerEcho, 1, 2)));
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    if (argc > 2 && std::strcmp(argv[1], "--find") == 0) return Find(argv[2]);
    if (argc > 2 && std::strcmp(argv[1], "--send") == 0) return Send(argv[2]);
    std::string option = argc > 2 ? argv[2] : "";
    waitSend = option == "--wait-send";
    bool noPump = option == "--no-pump";
    int many = option == "--windows" && argc > 3 ? std::atoi(argv[3]) : 0;
    sigset_t resume;
    sigemptyset(&resume);
    sigaddset(&resume, SIGUSR1);
    // Blocked before any thread starts, so that the main thread takes it.
    if (noPump) pthread_sigmask(SIG_BLOCK, &resume, nullptr);

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = PeerProc;
    windowClass.lpszClassName = u"PeerClass";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, u"PeerClass", Wide(argv[1]).c_str(), 0, 0, 0, 0, 0, NULL, NULL, NULL, nullptr);
    if (!window) return 1;
    for (int i = 0; i < many; ++i)
        if (!CreateWindowExW(0, u"PeerClass", u"Many", 0, 0, 0, 0, 0, NULL, NULL, NULL, nullptr)) return 1;
    Say("ready");
    if (waitSend) WaitForSentMessage();
    if (noPump) {
        int signal = 0;
        sigwait(&resume, &signal);
    }
    MSG message;
    while (GetMessageW(&message, NULL, 0, 0) > 0) DispatchMessageW(&message);
    return 0;
}
