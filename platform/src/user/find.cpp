// Finding windows on the desktop, and the foreground window.
#include <ceplatform/observer.h>

#include "observe/outcome.h"
#include "user/desktop_listing.h"
#include "user/window_table.h"

using namespace ce::user;

namespace {

HWND FindTopLevel(LPCWSTR lpClassName, LPCWSTR lpWindowName) {
    DesktopListing* listing = DesktopListing::Get();
    if (!listing) return NULL;
    std::u16string className;
    if (lpClassName) {
        // An atom is looked up in the class table, as entries carry class names and not atoms.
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
    // The first in Z order: the one made last.
    std::uint32_t found = listing->FindTopmost([&](const WindowEntry& entry) {
        // A null name matches anything; the comparison ignores case. A window still being created
        // is passed over.
        return entry.ready && entry.topLevel &&
               (!lpClassName || lstrcmpiW(className.c_str(), entry.className.c_str()) == 0) &&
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
        // An atom is no pointer to text, so an observer gets null for it.
        outcome.className = lpClassName && !IS_INTRESOURCE(lpClassName) ? lpClassName : nullptr;
        outcome.windowName = lpWindowName;
        // The return address lies in the code that called FindWindowW, so this must stay in
        // FindWindowW itself.
        ce::observe::ReportOutcome(outcome, __builtin_return_address(0));
    }
    return found;
}

EXTERN_C HWND WINAPI GetForegroundWindow() {
    DesktopFolder* folder = DesktopFolder::Get();
    if (!folder) return NULL;
    // Saved only after the folder is had, so its error still reaches the caller while one from
    // looking up a stale handle does not.
    DWORD saved = GetLastError();
    HWND foreground(folder->ReadForeground());
    bool exists = foreground && ResolveWindow(foreground).Exists();
    SetLastError(saved);
    // The file may name a window that is gone; then the answer is null.
    return exists ? foreground : HWND(nullptr);
}

EXTERN_C BOOL WINAPI SetForegroundWindow(HWND hWnd) {
    CeReportCall(CeCallSetForegroundWindow, hWnd.value);
    // Checked before writing, so a handle without a window leaves the earlier foreground window in
    // the file.
    if (!ResolveWindow(hWnd).Exists()) return FALSE;
    DesktopFolder* folder = DesktopFolder::Get();
    return folder && folder->WriteForeground(hWnd.value);
}
