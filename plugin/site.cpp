// The row's site: of the site the row keeps only its IRowHost interface.
#include "plugin/player_row_plugin.h"

STDMETHODIMP PlayerRowPlugin::SetSite(IUnknown* site) {
    if (Host) {
        Host->Release();
        Host = nullptr;
    }
    if (!site) return S_OK;
    IRowHost* host = nullptr;
    HRESULT result = site->QueryInterface(IID_IRowHost, reinterpret_cast<void**>(&host));
    // A site that fails the query is not trusted to have left the pointer null.
    if (SUCCEEDED(result)) Host = host;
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
