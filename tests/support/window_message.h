// A message as a test window's procedure received it. Both builds compile it.
#pragma once

#include <windows.h>

#include <ostream>

namespace qtp::test {

struct WindowMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool sent; // InSendMessage() while it was handled

    friend bool operator==(const WindowMessage&, const WindowMessage&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const WindowMessage& m) {
    return out << "{0x" << std::hex << m.message << std::dec << ", " << m.wParam << ", " << m.lParam << ", "
               << (m.sent ? "sent" : "posted") << "}";
}

} // namespace qtp::test
