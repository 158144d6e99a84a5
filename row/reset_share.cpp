// The record between a row and its reset threads: the lock under which a
// reset thread reaches the row, and the count of host calls in flight that
// the row waits for before it lets its host go.
#include "row/reset_share.h"

#include "plugin/player_row_plugin.h"

ResetShare::ResetShare(PlayerRowPlugin* row) : references_(1), row_(row), calls_(nullptr), waiters_(nullptr) {
    InitializeCriticalSection(&lock_);
}

ResetShare::~ResetShare() { DeleteCriticalSection(&lock_); }

void ResetShare::AddRef() { InterlockedIncrement(&references_); }

void ResetShare::Release() {
    if (InterlockedDecrement(&references_) == 0) delete this;
}

IRowHost* ResetShare::ExchangeHost(IRowHost* host) {
    EnterCriticalSection(&lock_);
    IRowHost* previous = row_ ? row_->Host : nullptr;
    if (row_) row_->Host = host;
    LeaveCriticalSection(&lock_);
    return previous;
}

IRowHost* ResetShare::Detach() {
    EnterCriticalSection(&lock_);
    IRowHost* host = row_ ? row_->Host : nullptr;
    if (row_) row_->Host = nullptr;
    row_ = nullptr;
    LeaveCriticalSection(&lock_);
    return host;
}

int ResetShare::ForeignCallsLocked() const {
    const DWORD self = CoGetCurrentProcess();
    int count = 0;
    for (const Call* call = calls_; call; call = call->next)
        if (call->thread != self) ++count;
    return count;
}

void ResetShare::WaitForHostCalls() {
    EnterCriticalSection(&lock_);
    const bool none = ForeignCallsLocked() == 0;
    LeaveCriticalSection(&lock_);
    if (none) return;
    Waiter waiter = {CreateEventW(NULL, TRUE, FALSE, NULL), nullptr};
    if (waiter.event) {
        EnterCriticalSection(&lock_);
        waiter.next = waiters_;
        waiters_ = &waiter;
        LeaveCriticalSection(&lock_);
    }
    for (;;) {
        // Handles what was sent to this thread before the wait began, or
        // woke it; takes nothing posted.
        MSG message;
        PeekMessageW(&message, NULL, 0, 0, PM_NOREMOVE);
        EnterCriticalSection(&lock_);
        // Reset before the look: a call that ends after it sets it again.
        if (waiter.event) ResetEvent(waiter.event);
        const bool done = ForeignCallsLocked() == 0;
        if (done && waiter.event) {
            for (Waiter** link = &waiters_; *link; link = &(*link)->next) {
                if (*link != &waiter) continue;
                *link = waiter.next;
                break;
            }
        }
        LeaveCriticalSection(&lock_);
        if (done) break;
        // Without an event of its own the thread looks again every
        // millisecond.
        if (waiter.event)
            MsgWaitForMultipleObjects(1, &waiter.event, FALSE, INFINITE, QS_SENDMESSAGE);
        else
            MsgWaitForMultipleObjects(0, NULL, FALSE, 1, QS_SENDMESSAGE);
    }
    if (waiter.event) CloseHandle(waiter.event);
}

HRESULT ResetShare::ClearIndicator() {
    Call call = {CoGetCurrentProcess(), nullptr};
    EnterCriticalSection(&lock_);
    IRowHost* host = nullptr;
    HROW handle = 0;
    if (row_) {
        row_->Indicator = IndicatorNone;
        host = row_->Host;
        handle = row_->RowHandle.load();
    }
    if (host) {
        call.next = calls_;
        calls_ = &call;
    }
    LeaveCriticalSection(&lock_);
    if (!host) return S_FALSE;
    // The row may give the host up, or go, while the call runs; the host
    // stays referenced until this call has ended.
    const HRESULT result = host->InvalidateRow(handle, RowRepaintValue);
    EnterCriticalSection(&lock_);
    for (Call** link = &calls_; *link; link = &(*link)->next) {
        if (*link != &call) continue;
        *link = call.next;
        break;
    }
    for (Waiter* waiter = waiters_; waiter; waiter = waiter->next) SetEvent(waiter->event);
    LeaveCriticalSection(&lock_);
    return result;
}
