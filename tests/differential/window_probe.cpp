// Windows and their messages, one sequence of calls a line, on windows of
// this process's own classes ("qd<process>" and a letter). Calls are
// separated by ';', their fields by ',':
//   r,CLASS          RegisterClassW                    -> r:OK:ERROR
//   w,CLASS,TITLE    CreateWindowExW (not shown)       -> w:INDEX or w:-:ERROR
//   f,CLASS,TITLE    FindWindowW ("null" for either)   -> f:INDEX, f:none or f:other
//   s,INDEX,M,W,L    SendMessageW(WM_USER + M)         -> s:RESULT:ERROR
//   p,INDEX,M,W,L    PostMessageW(WM_USER + M)         -> p:OK:ERROR
//   g                every message waiting, dispatched -> g:INDEX/M/W/L,...
//   d,INDEX          DestroyWindow                     -> d:OK:ERROR
//   t,INDEX          GetWindowTextW                    -> t:LENGTH:TEXT
// CLASS is a letter, TITLE hex units ("-" empty); INDEX counts the windows
// the line made (a missing one is a null window). The window procedure
// answers W * 3 + L + M and keeps each message it is given for "g".
#include <windows.h>

#include <cstdlib>
#include <string>

#include "differential/probe_io.h"

namespace {

using namespace qtp::differential;

std::vector<HWND> windows;
std::string dispatched;

int IndexOf(HWND window) {
    for (std::size_t i = 0; i < windows.size(); ++i)
        if (windows[i] == window) return static_cast<int>(i);
    return -1;
}

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message >= WM_USER && message < WM_USER + 100) {
        dispatched += (dispatched.empty() ? "" : ",") + Decimal(IndexOf(window)) + "/" + Decimal(message - WM_USER) +
                      "/" + Decimal(static_cast<long long>(w)) + "/" + Decimal(static_cast<long long>(l));
        return static_cast<LRESULT>(w * 3 + l + (message - WM_USER));
    }
    return DefWindowProcW(window, message, w, l);
}

std::vector<WCHAR> ClassName(const std::string& letter) {
    const std::string name = "qd" + std::to_string(GetCurrentProcessId()) + letter;
    std::vector<WCHAR> units(name.begin(), name.end());
    units.push_back(0);
    return units;
}

std::vector<WCHAR> Text(const std::string& hex) {
    std::vector<WCHAR> units = UnitsFromHex(hex);
    units.push_back(0);
    return units;
}

HWND Window(const std::string& index) {
    const std::size_t i = std::strtoul(index.c_str(), nullptr, 10);
    return i < windows.size() ? windows[i] : nullptr;
}

std::string Call(const std::vector<std::string>& f) {
    const std::string& op = f[0];
    SetLastError(0);
    if (op == "r" && f.size() == 2) {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = Procedure;
        wc.hInstance = GetModuleHandleW(nullptr);
        const std::vector<WCHAR> name = ClassName(f[1]);
        wc.lpszClassName = name.data();
        const ATOM atom = RegisterClassW(&wc);
        return "r:" + Decimal(atom != 0) + ":" + Decimal(atom ? 0 : GetLastError());
    }
    if (op == "w" && f.size() == 3) {
        const std::vector<WCHAR> name = ClassName(f[1]), title = Text(f[2]);
        HWND window = CreateWindowExW(0, name.data(), title.data(), WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
        if (!window) return "w:-:" + Decimal(GetLastError());
        windows.push_back(window);
        return "w:" + Decimal(static_cast<long long>(windows.size() - 1));
    }
    if (op == "f" && f.size() == 3) {
        const std::vector<WCHAR> name = ClassName(f[1]), title = Text(f[2]);
        HWND found = FindWindowW(f[1] == "null" ? nullptr : name.data(), f[2] == "null" ? nullptr : title.data());
        if (!found) return "f:none";
        const int index = IndexOf(found);
        return index < 0 ? "f:other" : "f:" + Decimal(index);
    }
    if ((op == "s" || op == "p") && f.size() == 5) {
        const UINT message = WM_USER + std::strtoul(f[2].c_str(), nullptr, 10);
        const WPARAM w = std::strtoul(f[3].c_str(), nullptr, 10);
        const LPARAM l = std::strtol(f[4].c_str(), nullptr, 10);
        if (op == "s") {
            const LRESULT result = SendMessageW(Window(f[1]), message, w, l);
            return "s:" + Decimal(static_cast<long long>(result)) + ":" + Decimal(GetLastError());
        }
        const BOOL posted = PostMessageW(Window(f[1]), message, w, l);
        return "p:" + Decimal(posted != 0) + ":" + Decimal(posted ? 0 : GetLastError());
    }
    if (op == "g") {
        dispatched.clear();
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        return "g:" + (dispatched.empty() ? std::string("-") : dispatched);
    }
    if (op == "d" && f.size() == 2) {
        const BOOL done = DestroyWindow(Window(f[1]));
        return "d:" + Decimal(done != 0) + ":" + Decimal(done ? 0 : GetLastError());
    }
    if (op == "t" && f.size() == 2) {
        WCHAR text[64];
        const int length = GetWindowTextW(Window(f[1]), text, 64);
        return "t:" + Decimal(length) + ":" + HexFromUnits(text, length > 0 ? length : 0);
    }
    return "bad";
}

std::string Answer(const std::string& line) {
    const std::string out = AnswerEachCall(line, Call);
    // The line's windows go, and whatever they still had waiting.
    for (HWND window : windows)
        if (window) DestroyWindow(window);
    windows.clear();
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
    return out;
}

} // namespace

int main() { return AnswerEachLine(Answer); }
