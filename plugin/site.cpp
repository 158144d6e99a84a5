// The row's site: of the site the row keeps only its IRowHost interface.
#include "plugin/player_row_plugin.h"

#include "row/reset_share.h"

// The host given up is released only once no reset thread is inside a call
// to it any more.
STDMETHODIMP PlayerRowPlugin::SetSite(IUnknown* site) {
    IRowHost* previous = Resets->ExchangeHost(nullptr);
    if (previous) {
        Resets->WaitForHostCalls();
        previous->Release();
    }
    if (!site) return S_OK;
    IRowHost* host = nullptr;
    HRESULT result = site->QueryInterface(IID_IRowHost, reinterpret_cast<void**>(&host));
    // A site that fails the query is not trusted to have left the pointer null.
    if (SUCCEEDED(result)) Resets->ExchangeHost(host);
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
