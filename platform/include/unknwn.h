// IUnknown and IClassFactory.
#pragma once

#include "windef.h"
#include "winerror.h"
#include "wtypes.h"

// Gives COM objects their common base, where QueryInterface moves between an object's interfaces
// and AddRef and Release count its users, and the class factory that creates instances.
EXTERN_C const IID IID_IUnknown;
EXTERN_C const IID IID_IClassFactory;

struct IUnknown {
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) = 0;
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
    // The count returned is good for diagnostics only; do not touch the pointer after giving up
    // your reference.
    virtual ULONG STDMETHODCALLTYPE Release() = 0;
};
typedef IUnknown* LPUNKNOWN;

struct IClassFactory : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) = 0;
    virtual HRESULT STDMETHODCALLTYPE LockServer(BOOL fLock) = 0;
};
typedef IClassFactory* LPCLASSFACTORY;
