// The packets of the connections between processes (see wire.h).
#pragma once

#include <windows.h>

#include <cstdint>

namespace ce::user::wire {

constexpr std::uint32_t kHelloMagic = 0x51434831;   // "QCH1"
constexpr std::uint32_t kRequestMagic = 0x51434d32; // "QCM2"
constexpr std::uint32_t kAnswerMagic = 0x51434132;  // "QCA2"

enum LinkKind : std::uint32_t { kPostLink = 1, kSendLink = 2 };

// The first packet of a connection.
struct Hello {
    std::uint32_t magic;
    std::uint32_t kind;
    // For a send link: the thread it goes to.
    std::uint32_t thread;
    std::uint32_t reserved;
};

struct Request {
    std::uint32_t magic;
    std::uint32_t sequence;
    std::uint32_t hwnd;
    std::uint32_t message;
    std::uint64_t wParam;
    std::int64_t lParam;
};

// The answer to the request of the same sequence number.
struct AnswerRecord {
    std::uint32_t magic;
    std::uint32_t sequence;
    std::uint32_t error;
    std::uint32_t reserved;
    std::int64_t result;
};

// Whether the message's parameters are plain integers, so that it may go
// to another process as they stand.
inline bool HasPlainParameters(UINT message) {
    if (message >= WM_USER) return true;
    switch (message) {
    case WM_NULL:
    case WM_ACTIVATE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
    case WM_GETTEXTLENGTH:
    case WM_CLOSE:
    case WM_QUIT:
    case WM_SHOWWINDOW:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_COMMAND:
    case WM_SYSCOMMAND:
    case WM_TIMER:
    case WM_ENTERMENULOOP:
    case WM_EXITMENULOOP: return true;
    default: return false;
    }
}

} // namespace ce::user::wire
