// Window classes, creation and destruction, texts and owners.
#include "user/current_queue.h"
#include "user/desktop_listing.h"
#include "user/running_threads.h"
#include "user/window_table.h"
#include "user/wire.h"

namespace {

using namespace ce::user;

// Takes a window whose creation failed out of the process and the desktop.
void Discard(const Window& window) {
    // Unlike DestroyWindow, this calls no window procedure: it only undoes the table insertion and
    // the desktop entry.
    WindowTable::Get().Remove(window.hwnd);
    if (DesktopFolder* folder = DesktopFolder::Get()) folder->RemoveEntry(window.hwnd);
}

// Null becomes an empty string, so WM_SETTEXT with a null lParam clears the title.
std::u16string TextOf(LPCWSTR text) { return text ? std::u16string(text) : std::u16string(); }

// The capacity counts the terminator: "Notepad" into a buffer of 4 stores "Not" and returns 3, and
// a capacity of 1 stores only the terminator and returns 0.
int CopyText(const std::u16string& text, LPWSTR buffer, int capacity) {
    if (!buffer || capacity <= 0) return 0;
    int length = static_cast<int>(std::min<std::size_t>(text.size(), static_cast<std::size_t>(capacity - 1)));
    std::copy_n(text.data(), length, buffer);
    buffer[length] = 0;
    return length;
}

} // namespace

EXTERN_C ATOM WINAPI RegisterClassW(const WNDCLASSW* lpWndClass) {
    // The IS_INTRESOURCE test must come before the first character is read, because an integer
    // class name is not a pointer that can be followed.
    if (!lpWndClass || !lpWndClass->lpfnWndProc || !lpWndClass->lpszClassName ||
        IS_INTRESOURCE(lpWndClass->lpszClassName) || !lpWndClass->lpszClassName[0]) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return AddClass(lpWndClass->lpszClassName, lpWndClass->lpfnWndProc);
}

EXTERN_C HWND WINAPI CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X,
                                     int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                                     LPVOID lpParam) {
    std::optional<WindowClass> windowClass = FindClass(lpClassName);
    if (!windowClass) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return NULL;
    }
    bool child = (dwStyle & WS_CHILD) != 0;
    if (child && !hWndParent) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return NULL;
    }
    if (hWndParent && !ResolveWindow(hWndParent).Exists()) return NULL;
    DesktopListing* listing = DesktopListing::Get();
    // The listener has to run before the entry is listed: a sender that finds the entry connects
    // at once, and takes a failed connection for a window that has gone.
    if (!listing || !wire::Listen()) return NULL;

    auto window = std::make_shared<Window>();
    window->threadId = CurrentQueue()->ThreadId();
    window->proc = windowClass->proc;
    window->className = windowClass->name;
    window->topLevel = !child;
    window->lockSlot = RunningLockSlot();
    // A new window lies on top of those made before it.
    window->created = NewCreationStamp();
    // The handle does not exist yet. CreateEntry fills it into the entry, and only then can the
    // window go into the table, which is searched by handle.
    WindowEntry entry = EntryOf(*window);
    if (!listing->CreateEntry(entry)) return NULL;
    window->hwnd = entry.hwnd;
    WindowTable::Get().Insert(window);

    HWND hwnd(entry.hwnd);
    // The fields are filled by position, so height stands before width and Y before X.
    CREATESTRUCTW create{
        lpParam,      hInstance,   hMenu,    hWndParent, nHeight, nWidth, Y, X, static_cast<LONG>(dwStyle),
        lpWindowName, lpClassName, dwExStyle};
    // The window must already be in the table here: DefWindowProcW looks it up, and would answer
    // 0, a refusal, if it were not found.
    if (!window->proc(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) {
        Discard(*window);
        return NULL;
    }
    // Only -1 refuses at this point. The window has accepted WM_NCCREATE, so it goes through
    // DestroyWindow and its procedure sees WM_DESTROY and WM_NCDESTROY.
    if (window->proc(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(hwnd);
        return NULL;
    }
    // The procedure may have destroyed the window already.
    if (!WindowTable::Get().Find(entry.hwnd)) return NULL;
    // A visible top-level window comes to the front before anyone can find
    // it by its title.
    if ((dwStyle & WS_VISIBLE) && !child) listing->Folder().WriteForeground(entry.hwnd);
    WindowTable::Get().MarkReady(*window);
    return hwnd;
}

EXTERN_C BOOL WINAPI DestroyWindow(HWND hWnd) {
    ResolvedWindow target = ResolveWindow(hWnd);
    if (!target.Exists()) return FALSE;
    std::shared_ptr<Window> window = target.local;
    // A window of another process has no local object, so it is refused in the same way as one
    // that belongs to another thread.
    if (!window || window->threadId != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // A procedure that calls DestroyWindow again while handling WM_DESTROY ends here, so the flag
    // must be set before the first message.
    if (window->destroying) return TRUE;
    window->destroying = true;
    window->proc(hWnd, WM_DESTROY, 0, 0);
    window->proc(hWnd, WM_NCDESTROY, 0, 0);
    // Removal waits until both messages are handled, so that DefWindowProcW still finds the window
    // during them. The shared pointer held here keeps the object alive afterwards.
    WindowTable::Get().Remove(window->hwnd);
    if (DesktopFolder* folder = DesktopFolder::Get()) folder->RemoveEntry(window->hwnd);
    // Posts from other processes that look the window up after its removal are refused, so the
    // queue is cleared after that step, not before.
    CurrentQueue()->DropPosted(window->hwnd);
    return TRUE;
}

EXTERN_C LRESULT WINAPI DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<Window> window = WindowTable::Get().Find(hWnd.value);
    if (!window) return 0;
    switch (Msg) {
    case WM_NCCREATE: {
        auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // The title is set here, not in CreateWindowExW: a procedure that keeps WM_NCCREATE to
        // itself starts with no title from lpWindowName.
        if (create && create->lpszName && !IS_INTRESOURCE(create->lpszName))
            WindowTable::Get().SetTitle(*window, create->lpszName);
        return TRUE;
    }
    case WM_CLOSE: DestroyWindow(hWnd); return 0;
    case WM_SETTEXT: WindowTable::Get().SetTitle(*window, TextOf(reinterpret_cast<LPCWSTR>(lParam))); return TRUE;
    case WM_GETTEXT:
        // Without the limit, a size such as 0x80000000 would turn negative as an int and CopyText
        // would copy nothing.
        return CopyText(WindowTable::Get().Title(*window), reinterpret_cast<LPWSTR>(lParam),
                        static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFF)));
    // The terminator is not counted: a title of 2 units needs a buffer of 3.
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(WindowTable::Get().Title(*window).size());
    default: return 0;
    }
}

EXTERN_C int WINAPI GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) {
    if (!lpString || nMaxCount <= 0) return 0;
    // The caller gets an empty string even when the window is not found.
    lpString[0] = 0;
    ResolvedWindow target = ResolveWindow(hWnd);
    // Only the owning thread asks the procedure, which may answer with a text of its own. Other
    // threads read the stored title and so do not wait for the owner.
    if (target.local && target.local->threadId == GetCurrentThreadId())
        return static_cast<int>(
            SendMessageW(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(lpString)));
    if (target.local) return CopyText(WindowTable::Get().Title(*target.local), lpString, nMaxCount);
    if (target.remote) return CopyText(target.remote->title, lpString, nMaxCount);
    return 0;
}

EXTERN_C BOOL WINAPI SetWindowTextW(HWND hWnd, LPCWSTR lpString) {
    ResolvedWindow target = ResolveWindow(hWnd);
    // The text travels as a pointer, which means nothing in another process; WM_SETTEXT is not
    // among the messages that cross either.
    if (target.remote) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!target.local) return FALSE;
    return SendMessageW(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)) != 0;
}

EXTERN_C BOOL WINAPI IsWindow(HWND hWnd) {
    // The lookup may change the last error, and this query leaves the caller's value as it was.
    DWORD saved = GetLastError();
    bool exists = ResolveWindow(hWnd).Exists();
    SetLastError(saved);
    return exists;
}

EXTERN_C DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) {
    ResolvedWindow target = ResolveWindow(hWnd);
    if (target.local) {
        if (lpdwProcessId) *lpdwProcessId = SelfStamp().pid;
        return target.local->threadId;
    }
    if (target.remote) {
        if (lpdwProcessId) *lpdwProcessId = target.remote->owner.pid;
        return target.remote->threadId;
    }
    // For an unknown window the process id is left unwritten, so callers must check for 0 before
    // using it.
    return 0;
}
