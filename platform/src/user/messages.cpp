// Posting, sending, retrieving and dispatching messages.
#include <ceplatform/observer.h>

#include "observe/outcome.h"
#include "user/current_queue.h"
#include "user/procedure_call.h"
#include "user/queue_registry.h"
#include "user/window_table.h"
#include "user/wire.h"

namespace ce::user {

namespace {

// Sends to a window of another thread of this process and waits, handling
// what is sent to this thread meanwhile.
LRESULT SendToThread(const Window& window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The reply is shared with the target's thread, and Complete wakes this queue through
    // `waiter`. Sent messages are handled while waiting, because two threads sending to each other
    // would otherwise block for good.
    std::shared_ptr<ThreadQueue> self = CurrentQueue();
    std::shared_ptr<ThreadQueue> target = QueueOfThread(window.threadId);
    auto reply = std::make_shared<Reply>();
    reply->waiter = self;
    SentMessage sent{window.hwnd, message, wParam, lParam, reply, nullptr, 0};
    // PushSent refuses once the target's queue is closed. Without that check the loop below would
    // wait for an answer nobody gives.
    if (!target || !target->PushSent(std::move(sent))) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // The acquire pairs with the release store in Complete, so `result` is readable once `done` is
    // seen.
    while (!reply->done.load(std::memory_order_acquire)) {
        HandleSentMessages(*self);
        // A procedure run by HandleSentMessages may itself have sent and waited, and that inner
        // wait can have used up the wake for this reply. Looking again keeps the thread from
        // sleeping on an answer it already has.
        if (reply->done.load(std::memory_order_acquire)) break;
        // The -1 means no extra descriptor; it is not a time limit.
        self->Wait(-1);
    }
    return reply->result;
}

// Null accepts all messages and 0xFFFFFFFF those without a window. Any other handle must be a
// window of the calling thread, as only that thread's queue is searched.
bool ValidFilter(HWND hWnd) {
    if (!hWnd || hWnd.value == 0xFFFFFFFFu) return true;
    std::shared_ptr<Window> window = WindowTable::Get().Find(hWnd.value);
    if (window && window->threadId == GetCurrentThreadId()) return true;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
}

void QuitMessage(LPMSG out, int exitCode) {
    *out = MSG{};
    out->message = WM_QUIT;
    out->wParam = static_cast<WPARAM>(static_cast<LONG_PTR>(exitCode));
    out->time = GetTickCount();
}

// One look at the queue after the sent messages: a posted message for the
// filters, else a pending quit.
bool Retrieve(ThreadQueue& queue, LPMSG out, HWND hWnd, UINT first, UINT last, bool remove) {
    // Runs before the posted messages are searched, on a peek too, so procedures may be called and
    // may post to this very queue first.
    HandleSentMessages(queue);
    if (queue.TakePosted(hWnd.value, first, last, remove, out)) return true;
    int exitCode = 0;
    // The quit is not subject to the filters. It can therefore be returned while posted messages
    // that failed to match are still queued. With `remove` false it stays pending.
    if (queue.TakeQuit(remove, &exitCode)) {
        QuitMessage(out, exitCode);
        return true;
    }
    return false;
}

// Digit and letter keys have the codes of '0'-'9' and 'A'-'Z', and letters come out in lower case:
// 0x41 ('A') gives 0x61 ('a'). The result 0 means no character, and TranslateMessage then posts
// nothing.
WCHAR CharacterOfKey(WPARAM key) {
    if (key >= '0' && key <= '9') return static_cast<WCHAR>(key);
    if (key >= 'A' && key <= 'Z') return static_cast<WCHAR>(key - 'A' + 'a');
    switch (key) {
    case VK_SPACE: return u' ';
    case VK_RETURN: return u'\r';
    case VK_BACK: return u'\b';
    case VK_TAB: return u'\t';
    case VK_ESCAPE: return 0x1B;
    default: return 0;
    }
}

} // namespace

} // namespace ce::user

using namespace ce::user;

// Returns -1 for bad arguments, 0 for WM_QUIT and 1 otherwise, so a caller that tests only for
// nonzero treats an error as a message. Each wake leads to a fresh look, since Wait does not say
// what arrived.
EXTERN_C BOOL WINAPI GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
    if (!lpMsg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (!ValidFilter(hWnd)) return -1;
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    while (!Retrieve(*queue, lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, true)) queue->Wait(-1);
    return lpMsg->message != WM_QUIT;
}

EXTERN_C BOOL WINAPI PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
    if (!lpMsg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!ValidFilter(hWnd)) return FALSE;
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    // Retrieve does not look at the descriptors itself. GetMessageW gets that from Wait; here Poll
    // must do it, or input from other processes would go unnoticed by a thread that only peeks.
    queue->Poll();
    return Retrieve(*queue, lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, (wRemoveMsg & PM_REMOVE) != 0);
}

EXTERN_C BOOL WINAPI TranslateMessage(const MSG* lpMsg) {
    if (!lpMsg) return FALSE;
    switch (lpMsg->message) {
    case WM_KEYDOWN:
        // WM_CHAR goes to the end of the queue, behind what is already posted. The key itself
        // counts as translated even when it has no character.
        if (WCHAR character = CharacterOfKey(lpMsg->wParam))
            PostMessageW(lpMsg->hwnd, WM_CHAR, character, lpMsg->lParam);
        return TRUE;
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: return TRUE;
    default: return FALSE;
    }
}

EXTERN_C LRESULT WINAPI DispatchMessageW(const MSG* lpMsg) {
    // A message without a window has no procedure to go to; this is not treated as an error.
    if (!lpMsg || !lpMsg->hwnd) return 0;
    std::shared_ptr<Window> window = WindowTable::Get().Find(lpMsg->hwnd.value);
    if (!window || window->threadId != GetCurrentThreadId()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return CallProcedure(*window, false, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

namespace {

BOOL Post(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    MSG message{};
    message.hwnd = hWnd;
    message.message = Msg;
    message.wParam = wParam;
    message.lParam = lParam;
    message.time = GetTickCount();
    std::shared_ptr<ThreadQueue> queue;
    if (!hWnd) {
        // With no window the message goes to the calling thread's own queue, and retrieval finds
        // it with a null or 0xFFFFFFFF filter.
        queue = CurrentQueue();
    } else {
        ResolvedWindow target = ResolveWindow(hWnd, false);
        if (target.remote) return wire::Post(*target.remote, Msg, wParam, lParam);
        if (!target.local) return FALSE;
        queue = QueueOfThread(target.local->threadId);
    }
    // The queue can be gone although the window was just found, if its thread is ending.
    DWORD error = queue ? queue->Post(message) : ERROR_INVALID_WINDOW_HANDLE;
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

LRESULT Send(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    ResolvedWindow target = ResolveWindow(hWnd, false);
    if (target.remote) return wire::Send(*target.remote, Msg, wParam, lParam);
    if (!target.local) return 0;
    // Called directly, without the queue: the thread cannot wait for itself. InSendMessage answers
    // false during such a call.
    if (target.local->threadId == GetCurrentThreadId()) return CallProcedure(*target.local, false, Msg, wParam, lParam);
    return SendToThread(*target.local, Msg, wParam, lParam);
}

void ReportMessageOutcome(CeObservedCall call, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, LRESULT result,
                          const void* returnAddress) {
    CeCallOutcome outcome{};
    outcome.call = call;
    outcome.window = hWnd;
    outcome.message = Msg;
    outcome.wParam = wParam;
    outcome.lParam = lParam;
    outcome.result = result;
    ce::observe::ReportOutcome(outcome, returnAddress);
}

} // namespace

EXTERN_C BOOL WINAPI PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    CeReportCall(CeCallPostMessage, Msg);
    BOOL posted = Post(hWnd, Msg, wParam, lParam);
    // The return address is read here, in the exported function, so that it names the caller;
    // inside the helper it would point into this file.
    if (ce::observe::OutcomesObserved())
        ReportMessageOutcome(CeCallPostMessage, hWnd, Msg, wParam, lParam, posted, __builtin_return_address(0));
    return posted;
}

EXTERN_C LRESULT WINAPI SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    CeReportCall(CeCallSendMessage, Msg);
    LRESULT answer = Send(hWnd, Msg, wParam, lParam);
    if (ce::observe::OutcomesObserved())
        ReportMessageOutcome(CeCallSendMessage, hWnd, Msg, wParam, lParam, answer, __builtin_return_address(0));
    return answer;
}

EXTERN_C void WINAPI PostQuitMessage(int nExitCode) { CurrentQueue()->PostQuit(nExitCode); }

EXTERN_C BOOL WINAPI InSendMessage() { return HandlingSent(); }

EXTERN_C DWORD WINAPI GetQueueStatus(UINT flags) { return CurrentQueue()->Status(flags); }
