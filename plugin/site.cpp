// The row's site: of the site the row keeps only its IRowHost interface.
#include "plugin/player_row_plugin.h"

// Reset threads call the host only while they hold HostLock: once the old
// host is out of Host, none of them calls it again, and a call already under
// way has ended.
STDMETHODIMP PlayerRowPlugin::SetSite(IUnknown* site) {
    EnterCriticalSection(&HostLock);
    IRowHost* previous = Host;
    Host = nullptr;
    LeaveCriticalSection(&HostLock);
    if (previous) previous->Release();
    if (!site) return S_OK;
    IRowHost* host = nullptr;
    HRESULT result = site->QueryInterface(IID_IRowHost, reinterpret_cast<void**>(&host));
    // A site that fails the query is not trusted to have left the pointer null.
    if (SUCCEEDED(result)) {
        EnterCriticalSection(&HostLock);
        Host = host;
        LeaveCriticalSection(&HostLock);
    }
    return result;
}

// The site is asked through the IRowHost interface that the row holds.
STDMETHODIMP PlayerRowPlugin::GetSite(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (!Host) {
        *out = nullptr;
        return E_FAIL;
    }
    return Host->QueryInterface(iid, out);
}
