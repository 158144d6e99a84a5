// The object of the COM tests' classes: it answers IPersist::GetClassID with
// its class and keeps a count of the live ones in a counter of its owner's.
#pragma once

#include <ole2.h>

namespace com_test {

class PersistObject final : public IPersist {
public:
    PersistObject(REFCLSID clsid, LONG& live) : clsid_(clsid), live_(live) { ++live_; }
    virtual ~PersistObject() { --live_; }
    PersistObject(const PersistObject&) = delete;
    PersistObject& operator=(const PersistObject&) = delete;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || riid == IID_IPersist) {
            *ppv = static_cast<IPersist*>(this);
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
    STDMETHODIMP GetClassID(CLSID* out) override {
        *out = clsid_;
        return S_OK;
    }

private:
    CLSID clsid_;
    LONG& live_;
    ULONG references_ = 1;
};

} // namespace com_test
