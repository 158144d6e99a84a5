/*
 * Runs window procedures and answers messages sent from other threads, keeping a per-thread flag
 * that tells whether the current one was sent. The flag is saved and restored around each call, so
 * nested calls leave it right.
 */
#include "user/procedure_call.h"

namespace ce::user {

namespace {

thread_local bool handlingSent = false;

} // namespace

LRESULT CallProcedure(const Window& window, bool sent, UINT message, WPARAM wParam, LPARAM lParam) {
    bool outer = handlingSent;
    handlingSent = sent;
    LRESULT result = window.proc(HWND(window.hwnd), message, wParam, lParam);
    handlingSent = outer;
    return result;
}

bool HandlingSent() { return handlingSent; }

void HandleSentMessages(ThreadQueue& queue) {
    while (std::optional<SentMessage> sent = queue.PopSent()) {
        std::shared_ptr<Window> window = WindowTable::Get().Find(sent->hwnd);
        LRESULT result = 0;
        if (window && window->threadId == queue.ThreadId())
            result = CallProcedure(*window, true, sent->message, sent->wParam, sent->lParam);
        // Reached even without a window: the sender waits until answered.
        Complete(*sent, result);
    }
}

} // namespace ce::user
