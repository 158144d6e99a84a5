// IObjectWithSite.
#pragma once

#include "objidl.h"
#include "oaidl.h"

// Lets a host hand an object a pointer to itself and others ask for it back.
EXTERN_C const IID IID_IObjectWithSite;

struct IObjectWithSite : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetSite(IUnknown* pUnkSite) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSite(REFIID riid, void** ppvSite) = 0;
};
