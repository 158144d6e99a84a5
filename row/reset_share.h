// What a row shares with its pending indicator reset threads. A reset
// thread holds this record, never the row: the row's life stays its host's.
// The row's destructor detaches the record, after which a thread that wakes
// touches nothing of the row; the last holder (the row or a thread) frees it.
#pragma once

#include "contract/host_contract.h"

class PlayerRowPlugin;

class ResetShare {
public:
    // Held once, by the row.
    explicit ResetShare(PlayerRowPlugin* row);

    void AddRef();
    // The last Release frees the record.
    void Release();

    // The row's side, on whichever thread calls the row.
    // Replaces the row's host under the lock; answers the one it held.
    IRowHost* ExchangeHost(IRowHost* host);
    // The row is going: no reset thread reaches it after this. Answers the
    // host that the row held, now the caller's to release.
    IRowHost* Detach();
    // Waits until no reset thread is inside a call to the host, leaving out
    // the calling thread's own call (a host that gives the row up from inside
    // InvalidateRow). Messages sent to the calling thread are handled
    // meanwhile, so a host whose InvalidateRow sends to this thread goes on.
    void WaitForHostCalls();

    // A reset thread's side: when the row is still there, its indicator
    // becomes IndicatorNone and, when it holds a host, the host is asked to
    // repaint the row. The call is made outside the lock. Answers the host's
    // result, or S_FALSE when nobody was asked.
    HRESULT ClearIndicator();

private:
    // One host call in flight, on its caller's stack; its thread as
    // CoGetCurrentProcess numbers it (unique to the thread, and never given
    // to another).
    struct Call {
        DWORD thread;
        Call* next;
    };
    // One thread in WaitForHostCalls, with an event of its own that every
    // call's end sets.
    struct Waiter {
        HANDLE event;
        Waiter* next;
    };

    ~ResetShare();
    // Under lock_: calls in flight on other threads than the caller's.
    int ForeignCallsLocked() const;

    LONG references_;
    CRITICAL_SECTION lock_;
    // Under lock_.
    PlayerRowPlugin* row_;
    Call* calls_;
    Waiter* waiters_;
};
