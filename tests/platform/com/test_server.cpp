// A small in-process server for the COM tests. It serves two classes whose
// objects answer IPersist::GetClassID with their class, and answers
// DllCanUnloadNow from its count of live objects and server locks.
#include <ole2.h>

#include "platform/com/persist_factory.h"
#include "platform/com/test_classes.h"

#include <new>

namespace {

LONG lockCount = 0;

} // namespace

EXTERN_C BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

EXTERN_C HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    *ppv = nullptr;
    if (clsid != com_test::kServedClassA && clsid != com_test::kServedClassB) return CLASS_E_CLASSNOTAVAILABLE;
    // Objects and server locks count alike.
    auto* factory = new (std::nothrow) com_test::PersistFactory(clsid, lockCount, lockCount);
    if (!factory) return E_OUTOFMEMORY;
    HRESULT hr = factory->QueryInterface(riid, ppv);
    factory->Release();
    return hr;
}

EXTERN_C HRESULT STDAPICALLTYPE DllCanUnloadNow() { return lockCount == 0 ? S_OK : S_FALSE; }
