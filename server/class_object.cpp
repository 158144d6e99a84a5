// The module's class object and its unload answer.
#include "server/exports.h"

#include "contract/class_id.h"
#include "server/class_factory.h"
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

// Live rows, server locks and pending indicator reset threads keep the
// module; factories do not. The reset threads change their count on their
// own threads, so both counts are read as the interlocked words they are.
STDAPI DllCanUnloadNow() {
    const bool locked = InterlockedCompareExchange(&moduleLockCount, 0, 0) != 0 ||
                        InterlockedCompareExchange(&moduleResetThreads, 0, 0) != 0;
    return locked ? S_FALSE : S_OK;
}
