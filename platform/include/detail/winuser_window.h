// Windows and messages.
//
// Every thread has one message queue. Windows are seen by every process of
// the same user that shares the desktop directory (CE_DESKTOP_DIR); messages
// cross from one process to another when their parameters are plain
// integers (see PostMessageW).
#pragma once

#include "../windef.h"

typedef LRESULT(CALLBACK* WNDPROC)(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

typedef struct tagWNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
} WNDCLASSW, *PWNDCLASSW, *LPWNDCLASSW;

typedef struct tagCREATESTRUCTW {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
} CREATESTRUCTW, *LPCREATESTRUCTW;

typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG, *PMSG, *LPMSG;

#define MAKEINTATOM(i) ((LPWSTR)((ULONG_PTR)((WORD)(i))))

// Messages
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_SHOWWINDOW 0x0018
#define WM_COPYDATA 0x004A
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_ENTERMENULOOP 0x0211
#define WM_EXITMENULOOP 0x0212
#define WM_USER 0x0400
#define WM_APP 0x8000

// PeekMessageW
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

// GetQueueStatus
#define QS_POSTMESSAGE 0x0008
#define QS_SENDMESSAGE 0x0040
#define QS_ALLPOSTMESSAGE 0x0100

// Window styles
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CAPTION 0x00C00000L
#define WS_SYSMENU 0x00080000L
#define CW_USEDEFAULT ((int)0x80000000)

// Show commands
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOW 5
#define SW_SHOWDEFAULT 10

// Virtual keys that TranslateMessage turns into characters, beside the
// digits '0'..'9' and the letters 'A'..'Z', which are their own codes.
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20

// Classes are the process's own, named without regard to case.
EXTERN_C ATOM WINAPI RegisterClassW(const WNDCLASSW* lpWndClass);

// A new window is known to every process of the desktop. A visible
// (WS_VISIBLE) top-level window becomes the foreground window before any
// process can find it by its title. Windows have no geometry here: the
// position and size arguments are not kept.
EXTERN_C HWND WINAPI CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X,
                                     int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                                     LPVOID lpParam);
// Only the thread that created a window destroys it. When a thread ends, its
// windows go with it (without WM_DESTROY).
EXTERN_C BOOL WINAPI DestroyWindow(HWND hWnd);
EXTERN_C LRESULT WINAPI DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// For a window of the calling thread the text comes from WM_GETTEXT; for any
// other window it is the text the window last set.
EXTERN_C int WINAPI GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount);
// Sends WM_SETTEXT; refused (FALSE) for a window of another process.
EXTERN_C BOOL WINAPI SetWindowTextW(HWND hWnd, LPCWSTR lpString);
EXTERN_C BOOL WINAPI IsWindow(HWND hWnd);
EXTERN_C DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId);

// Messages sent to the calling thread are handled inside GetMessageW and
// PeekMessageW, before any posted message is answered. WM_QUIT is answered
// whatever the filters, once no posted message matches them.
EXTERN_C BOOL WINAPI GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
EXTERN_C BOOL WINAPI PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
// WM_KEYDOWN of a digit, a letter (as lower case; there is no shift state),
// space, return, backspace, tab or escape posts the matching WM_CHAR.
EXTERN_C BOOL WINAPI TranslateMessage(const MSG* lpMsg);
EXTERN_C LRESULT WINAPI DispatchMessageW(const MSG* lpMsg);

// Queues the message and returns at once; a thread's queue holds at most
// 10,000 posted messages, and a post past that answers FALSE with
// ERROR_NOT_ENOUGH_QUOTA. A null window posts to the calling thread. A post to
// a process that is stopped does not wait for it: the message reaches the
// window's queue when the process continues. Between processes only messages whose parameters are plain
// integers travel: WM_USER and above, and WM_NULL, WM_ACTIVATE, WM_SETFOCUS,
// WM_KILLFOCUS, WM_ENABLE, WM_GETTEXTLENGTH, WM_CLOSE, WM_QUIT,
// WM_SHOWWINDOW, WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_COMMAND, WM_SYSCOMMAND,
// WM_TIMER, WM_ENTERMENULOOP and WM_EXITMENULOOP. Any other message (those
// that carry pointers, WM_SETTEXT and WM_GETTEXT among them) is refused
// across processes: the answer is 0 with ERROR_INVALID_PARAMETER.
EXTERN_C BOOL WINAPI PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// A window of the calling thread has its procedure called at once; any other
// window's thread handles the message while the caller waits, itself
// handling the messages sent to it meanwhile. The wait has no bound: while
// the window's thread does not take its messages (busy, hung, or its process
// stopped), the caller waits, as on the device. A window whose thread or
// process has ended, or ends during the call, answers 0.
EXTERN_C LRESULT WINAPI SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
EXTERN_C void WINAPI PostQuitMessage(int nExitCode);
// TRUE while the calling thread handles a message sent by another thread.
EXTERN_C BOOL WINAPI InSendMessage();
// High word: the kinds of message (QS_*) in the calling thread's queue; low
// word: those of them that arrived since the last GetQueueStatus,
// GetMessageW or PeekMessageW.
EXTERN_C DWORD WINAPI GetQueueStatus(UINT flags);
// Waits until one of the objects is signaled (WAIT_OBJECT_0 + the lowest
// such index; an auto-reset event is taken), until input of a kind in
// dwWakeMask is there for the calling thread (WAIT_OBJECT_0 + nCount): a
// message sent to it and not yet handled (QS_SENDMESSAGE; PeekMessageW
// handles it), or a message posted since it last looked at its posted
// messages (QS_POSTMESSAGE, QS_ALLPOSTMESSAGE); or until dwMilliseconds of
// platform time have passed (WAIT_TIMEOUT). As on Windows CE, fWaitAll must
// be FALSE. WAIT_FAILED with ERROR_INVALID_PARAMETER for fWaitAll, for more
// than MAXIMUM_WAIT_OBJECTS - 1 handles (the queue takes the last place) or
// none where some are counted, and with ERROR_INVALID_HANDLE for a handle
// that is not open.
EXTERN_C DWORD WINAPI MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles, BOOL fWaitAll,
                                                DWORD dwMilliseconds, DWORD dwWakeMask);

// Top-level windows only. A null class or title matches any; the class and
// the whole title are compared without regard to case. Every window made,
// renamed or destroyed before the call, in any process of the desktop, is
// seen as it now is; the windows of a thread or process that has ended are
// gone, its process reaped or not.
EXTERN_C HWND WINAPI FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName);
EXTERN_C HWND WINAPI GetForegroundWindow();
EXTERN_C BOOL WINAPI SetForegroundWindow(HWND hWnd);
