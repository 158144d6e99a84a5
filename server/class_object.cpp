// The module's class object and its unload answer.
#include "server/exports.h"

#include "server/class_factory.h"
#include "server/class_id.h"
#include "server/module_state.h"

#include <new>

// Every request gets a factory of its own; none is kept.
STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualCLSID(clsid, CLSID_PlayerRowPlugin)) return CLASS_E_CLASSNOTAVAILABLE;
    PluginClassFactory* factory = new (std::nothrow) PluginClassFactory;
    if (!factory) return E_OUTOFMEMORY;
    HRESULT result = SUCCEEDED(factory->QueryInterface(iid, out)) ? S_OK : E_NOINTERFACE;
    factory->Release();
    return result;
}

// Live rows and server locks keep the module; factories do not. A row's
// last reference may drop on an indicator reset thread, so the count is read
// as the interlocked word it is.
STDAPI DllCanUnloadNow() {
    return InterlockedCompareExchange(&moduleLockCount, 0, 0) == 0 ? S_OK : S_FALSE;
}
