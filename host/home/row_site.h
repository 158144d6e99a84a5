// The site of one plug-in row: the host's IRowHost. InvalidateRow may come
// from any thread (the row's indicator reset threads call it too); it is
// handed to the host thread as a posted message, and the host repaints
// there.
#pragma once

#include "contract/host_contract.h"

#include <atomic>

namespace home {

class RowSite : public IRowHost {
public:
    // Posts to `window`, which belongs to the thread `hostThread`.
    RowSite(HWND window, DWORD hostThread, int row);

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP InvalidateRow(HROW row, LONG value) override;

    // The host's event in progress, set on the host thread around each call
    // into the row.
    void SetCause(LONG cause) { cause_.store(cause); }

private:
    virtual ~RowSite() = default;

    std::atomic<ULONG> refCount_{1};
    HWND window_;
    DWORD hostThread_;
    int row_;
    std::atomic<LONG> cause_{-1};
};

} // namespace home
