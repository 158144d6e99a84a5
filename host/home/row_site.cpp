/*
 * Lets a row keep the host object alive by reference count and turns each invalidation into a heap
 * record posted to the host window, so the caller never waits for the repaint.
 */
#include "host/home/row_site.h"

#include "host/home/messages.h"

namespace home {

RowSite::RowSite(HWND window, DWORD hostThread, int row) : window_(window), hostThread_(hostThread), row_(row) {}

STDMETHODIMP RowSite::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IRowHost)) {
        *out = static_cast<IRowHost*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) RowSite::AddRef() { return ++refCount_; }

STDMETHODIMP_(ULONG) RowSite::Release() {
    ULONG left = --refCount_;
    if (left == 0) delete this;
    return left;
}

STDMETHODIMP RowSite::InvalidateRow(HROW row, LONG value) {
    DWORD thread = GetCurrentThreadId();
    // A call from another thread cannot be tied to the host's event in progress, so its cause is
    // -1. Once posted, the record belongs to the message's receiver.
    Invalidation* call = new Invalidation{row_, row, value, thread, thread == hostThread_ ? cause_.load() : -1};
    if (!PostMessageW(window_, WM_HOME_INVALIDATE, 0, reinterpret_cast<LPARAM>(call))) {
        delete call;
        return E_FAIL;
    }
    return S_OK;
}

} // namespace home
