// An automation object for the VARIANT tests: counts its references and
// answers its value property (DISPID_VALUE) with a copy of `value`.
#pragma once

#include <ole2.h>

namespace oleaut_test {

class FakeDispatch : public IDispatch {
public:
    FakeDispatch() { VariantInit(&value); }
    virtual ~FakeDispatch() { VariantClear(&value); }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || (riid == IID_IDispatch && dispatchable)) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++references; }
    STDMETHODIMP_(ULONG) Release() override { return --references; }

    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                        UINT*) override {
        ++invocations;
        if (member != DISPID_VALUE || flags != DISPATCH_PROPERTYGET || params->cArgs != 0) return DISP_E_MEMBERNOTFOUND;
        return VariantCopy(result, &value);
    }

    // The object lives on the stack of a test; references are only counted.
    ULONG references = 1;
    int invocations = 0;
    bool dispatchable = true;
    VARIANT value;
};

} // namespace oleaut_test
