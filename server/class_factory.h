// The class object of PlayerRowPlugin: a new one for every request.
#pragma once

#include <windows.h>
#include <ole2.h>

class PluginClassFactory : public IClassFactory {
public:
    PluginClassFactory();

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // IClassFactory
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override;
    STDMETHODIMP LockServer(BOOL lock) override;

    virtual ~PluginClassFactory();

    LONG RefCount;
};
