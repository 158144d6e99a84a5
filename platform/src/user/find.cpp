// Finding windows on the desktop, and the foreground window.
#include <ceplatform/observer.h>

#include "observe/outcome.h"
#include "user/desktop.h"
#include "user/window_table.h"

using namespace ce::user;

namespace {

HWND FindTopLevel(LPCWSTR lpClassName, LPCWSTR lpWindowName) {
    Desktop* desktop = Desktop::Get();
    if (!desktop) return NULL;
    std::u16string className;
    if (lpClassName) {
        if (IS_INTRESOURCE(lpClassName)) {
            std::optional<WindowClass> registered = FindClass(lpClassName);
            if (!registered) {
                SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
                return NULL;
            }
            className = registered->name;
        } else {
            className = lpClassName;
        }
    }
    std::uint32_t found = desktop->FindFirst([&](const WindowEntry& entry) {
        return entry.ready && entry.topLevel && (!lpClassName || lstrcmpiW(className.c_str(), entry.className.c_str()) == 0) &&
               (!lpWindowName || lstrcmpiW(lpWindowName, entry.title.c_str()) == 0);
    });
    return HWND(found);
}

} // namespace

EXTERN_C HWND WINAPI FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName) {
    CeReportCall(CeCallFindWindow, 0);
    HWND found = FindTopLevel(lpClassName, lpWindowName);
    if (ce::observe::OutcomesObserved()) {
        CeCallOutcome outcome{};
        outcome.call = CeCallFindWindow;
        outcome.window = found;
        outcome.className = lpClassName && !IS_INTRESOURCE(lpClassName) ? lpClassName : nullptr;
        outcome.windowName = lpWindowName;
        ce::observe::ReportOutcome(outcome, __builtin_return_address(0));
    }
    return found;
}

EXTERN_C HWND WINAPI GetForegroundWindow() {
    Desktop* desktop = Desktop::Get();
    if (!desktop) return NULL;
    DWORD saved = GetLastError();
    HWND foreground(desktop->ReadForeground());
    bool exists = foreground && ResolveWindow(foreground).Exists();
    SetLastError(saved);
    return exists ? foreground : HWND(nullptr);
}

EXTERN_C BOOL WINAPI SetForegroundWindow(HWND hWnd) {
    CeReportCall(CeCallSetForegroundWindow, hWnd.value);
    if (!ResolveWindow(hWnd).Exists()) return FALSE;
    Desktop* desktop = Desktop::Get();
    return desktop && desktop->WriteForeground(hWnd.value);
}
