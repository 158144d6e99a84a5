// The player on Windows: the console's control events, a named mutex of the
// session, log files through file handles.
#include "system.h"

#include "registration.h"

#include <vector>

#include <atomic>
#include <cstdio>

namespace qtp_player {

namespace {

// The window that the control handler closes, null until CloseOnTermination sets it. Atomic
// because Windows runs the handler on a thread of its own.
std::atomic<HWND> closing{nullptr};

BOOL WINAPI OnControl(DWORD event) {
    HWND window = closing.load();
    // FALSE passes the event on to the next handler, in the end the system's default one, which
    // ends the process.
    if (!window) return FALSE;
    PostMessageW(window, WM_CLOSE, 0, 0);
    return TRUE;
}

std::string Failure(const std::string& what) { return what + " (error " + std::to_string(GetLastError()) + ")"; }

std::string Utf8(const wchar_t* text) {
    // The count for length -1 includes the terminator: "abc" gives 4, so the string is made 3 long
    // and the second call's last byte falls on the string's own terminator.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(bytes > 0 ? bytes - 1 : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), bytes, nullptr, nullptr);
    return narrow;
}

} // namespace

std::string ProgramPath() {
    wchar_t path[MAX_PATH + 1] = {};
    return GetModuleFileNameW(nullptr, path, MAX_PATH + 1) ? Utf8(path) : "";
}

// The shell names are the phone's own: this system's shell knows nothing of
// them, and a host here starts the player itself.
bool RegisterShellNames(const std::string&, const std::vector<std::string>&, std::string* error) {
    *error = "the shell names :QTPLAYER and :QTPLAYER3 are the phone's; this system's shell does not know them";
    return false;
}

bool UnregisterShellNames(std::string* error) { return RegisterShellNames({}, {}, error); }

void PrepareTermination() {}

void CloseOnTermination(HWND window) {
    // Stored before the handler is installed, so that the first event already finds the window.
    closing = window;
    SetConsoleCtrlHandler(OnControl, TRUE);
}

void LetGoOfOutput() {
    std::fflush(stdout);
    std::fflush(stderr);
    std::freopen("NUL", "w", stdout);
    std::freopen("NUL", "w", stderr);
}

std::intptr_t TakeDesktopLock(std::string* error) {
    HANDLE mutex = CreateMutexW(nullptr, TRUE, L"Local\\qtp-player");
    if (!mutex) {
        *error = Failure("cannot make the player's lock");
        return -1;
    }
    // CreateMutexW answers a valid handle even when the name exists, and only the last error
    // tells, so it is read before any other call. *error stays untouched, which marks the lock as
    // held elsewhere.
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        // An open handle would keep the name alive after the other player ends.
        CloseHandle(mutex);
        return -1;
    }
    return reinterpret_cast<std::intptr_t>(mutex);
}

void ReleaseDesktopLock(std::intptr_t lock) {
    if (lock != -1) CloseHandle(reinterpret_cast<HANDLE>(lock));
}

std::intptr_t OpenAppendFile(const std::string& path, std::string* error) {
    const int units = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
    std::wstring wide(units, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide.data(), units);
    // With append access and no general write access, each write lands at the file's end.
    // OPEN_ALWAYS keeps an existing log's content.
    HANDLE file = CreateFileW(wide.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *error = Failure("cannot open the log " + path);
        return -1;
    }
    return reinterpret_cast<std::intptr_t>(file);
}

void AppendToFile(std::intptr_t file, const std::string& text) {
    DWORD written = 0;
    WriteFile(reinterpret_cast<HANDLE>(file), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void CloseFile(std::intptr_t file) {
    if (file != -1) CloseHandle(reinterpret_cast<HANDLE>(file));
}

} // namespace qtp_player
