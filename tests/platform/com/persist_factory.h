// The class factory of the COM tests' classes: it makes PersistObjects of
// one class, counts them and its server locks in counters of its owner's,
// and goes with its last reference.
#pragma once

#include "platform/com/persist_object.h"

#include <ole2.h>

#include <new>

namespace com_test {

class PersistFactory final : public IClassFactory {
public:
    // The maker holds the first reference.
    PersistFactory(REFCLSID clsid, LONG& objects, LONG& locks) : clsid_(clsid), objects_(objects), locks_(locks) {}
    PersistFactory(const PersistFactory&) = delete;
    PersistFactory& operator=(const PersistFactory&) = delete;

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
        auto* object = new (std::nothrow) PersistObject(clsid_, objects_);
        if (!object) return E_OUTOFMEMORY;
        HRESULT hr = object->QueryInterface(riid, ppv);
        object->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL lock) override {
        locks_ += lock ? 1 : -1;
        return S_OK;
    }

    ULONG References() const { return references_; }

private:
    virtual ~PersistFactory() = default;

    CLSID clsid_;
    LONG& objects_;
    LONG& locks_;
    ULONG references_ = 1;
};

} // namespace com_test
