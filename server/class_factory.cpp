// PluginClassFactory: makes one PlayerRowPlugin per CreateInstance and holds
// the module through LockServer. A factory itself does not count as a lock.
#include "server/class_factory.h"

#include "plugin/player_row_plugin.h"
#include "server/module_state.h"

#include <new>

PluginClassFactory::PluginClassFactory() : RefCount(1) {}

PluginClassFactory::~PluginClassFactory() = default;

STDMETHODIMP PluginClassFactory::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IClassFactory)) {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    *out = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) PluginClassFactory::AddRef() { return InterlockedIncrement(&RefCount); }

STDMETHODIMP_(ULONG) PluginClassFactory::Release() {
    const LONG count = InterlockedDecrement(&RefCount);
    if (count > 0) return count;
    delete this;
    return 0;
}

STDMETHODIMP PluginClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    PlayerRowPlugin* plugin = new (std::nothrow) PlayerRowPlugin;
    if (!plugin) return E_OUTOFMEMORY;
    if (!plugin->Resets) {
        plugin->Release();
        return E_OUTOFMEMORY;
    }
    HRESULT result = SUCCEEDED(plugin->QueryInterface(iid, out)) ? S_OK : E_NOINTERFACE;
    // The caller's reference, if the query gave one, is now the only one.
    plugin->Release();
    return result;
}

STDMETHODIMP PluginClassFactory::LockServer(BOOL lock) {
    if (lock)
        InterlockedIncrement(&moduleLockCount);
    else
        InterlockedDecrement(&moduleLockCount);
    return S_OK;
}
