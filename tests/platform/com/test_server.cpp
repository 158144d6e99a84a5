// A small in-process server for the COM tests. It serves two classes whose
// objects answer IPersist::GetClassID with their class, and answers
// DllCanUnloadNow from its count of live objects and server locks.
#include <ole2.h>

#include "platform/com/persist_object.h"
#include "platform/com/test_classes.h"

#include <new>

namespace {

LONG lockCount = 0;

class Factory final : public IClassFactory {
public:
    explicit Factory(REFCLSID clsid) : clsid_(clsid) {}
    virtual ~Factory() = default;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *ppv = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
    STDMETHODIMP_(ULONG) Release() override {
        ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        *ppv = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        auto* object = new (std::nothrow) com_test::PersistObject(clsid_, lockCount);
        if (!object) return E_OUTOFMEMORY;
        HRESULT hr = object->QueryInterface(riid, ppv);
        object->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL lock) override {
        lockCount += lock ? 1 : -1;
        return S_OK;
    }

private:
    CLSID clsid_;
    ULONG references_ = 1;
};

} // namespace

EXTERN_C BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

EXTERN_C HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    *ppv = nullptr;
    if (clsid != com_test::kServedClassA && clsid != com_test::kServedClassB) return CLASS_E_CLASSNOTAVAILABLE;
    Factory* factory = new (std::nothrow) Factory(clsid);
    if (!factory) return E_OUTOFMEMORY;
    HRESULT hr = factory->QueryInterface(riid, ppv);
    factory->Release();
    return hr;
}

EXTERN_C HRESULT STDAPICALLTYPE DllCanUnloadNow() { return lockCount == 0 ? S_OK : S_FALSE; }
