// A row module whose row never asks for the repaint that a command owes (it
// starts no reset thread): the emulator must end such a run with an error.
// It registers its one class, {3C1F7E42-9A0B-4D6E-8B21-5F4A3C2D1E06},
// under its own file name, silent_row.dll.
#include <windows.h>

#include <ole2.h>

#include "contract/host_contract.h"

#include <atomic>

namespace {

// An in-process COM server whose row accepts the host's calls and does nothing with a command.
// DllGetClassObject hands out one static factory, the factory makes a new row for each
// CreateInstance, and every row counts itself in a shared counter that DllCanUnloadNow reads.
// HandleEvent returns success without looking at the event or calling the site, so the host sees a
// command succeed and no repaint request follow.
const CLSID kSilentRow = {0x3C1F7E42, 0x9A0B, 0x4D6E, {0x8B, 0x21, 0x5F, 0x4A, 0x3C, 0x2D, 0x1E, 0x06}};
const WCHAR kClassKey[] = TEXT("CLSID\\{3C1F7E42-9A0B-4D6E-8B21-5F4A3C2D1E06}\\InprocServer32");

// Counts rows alone: a reference to the factory does not keep the module loaded.
std::atomic<long> live{0};

class SilentRow : public IRowPlugin {
public:
    SilentRow() { ++live; }
    ~SilentRow() {
        if (site_) site_->Release();
        --live;
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // One pointer serves all three interfaces, because IRowPlugin derives from the other two.
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IObjectWithSite) && !IsEqualIID(iid, IID_IRowPlugin))
            return E_NOINTERFACE;
        *out = static_cast<IRowPlugin*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE SetSite(IUnknown* site) override {
        // The new site is taken before the old one is let go, so setting the same site again
        // cannot drop its last reference in between.
        if (site) site->AddRef();
        if (site_) site_->Release();
        site_ = site;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetSite(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        return site_ ? site_->QueryInterface(iid, out) : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE InitFromLayout(HROW, IXMLDOMNode*, IXMLDOMNode*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetRowHeight(LONG* height) override {
        *height = 20;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetSelectable(LONG* selectable) override {
        *selectable = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE HandleEvent(HostEvent*) override { return S_OK; }

private:
    // A row is born with one reference, which belongs to its creator; CreateInstance gives it
    // back.
    std::atomic<ULONG> references_{1};
    IUnknown* site_ = nullptr;
};

class Factory : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IClassFactory)) return E_NOINTERFACE;
        *out = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    // The factory is a static object that is never deleted, so its counts are fixed values and are
    // not tracked.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (outer) return CLASS_E_NOAGGREGATION;
        SilentRow* row = new SilentRow;
        HRESULT hr = row->QueryInterface(iid, out);
        // Drops the creator's reference. After a successful query the count goes from 2 to 1 and
        // the caller owns the row; after a failed one it goes from 1 to 0 and the row deletes
        // itself.
        row->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

Factory factory;

} // namespace

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out) {
    if (!IsEqualCLSID(clsid, kSilentRow)) return CLASS_E_CLASSNOTAVAILABLE;
    return factory.QueryInterface(iid, out);
}

STDAPI DllCanUnloadNow() { return live.load() == 0 ? S_OK : S_FALSE; }

STDAPI DllRegisterServer() {
    WCHAR path[MAX_PATH + 1];
    DWORD length = GetModuleFileNameW(GetModuleHandleW(TEXT("silent_row.dll")), path, MAX_PATH + 1);
    HKEY key = NULL;
    if (length == 0 || length > MAX_PATH ||
        RegCreateKeyExW(HKEY_CLASSES_ROOT, kClassKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
            ERROR_SUCCESS)
        return E_FAIL;
    // The length leaves out the ending null, which a REG_SZ value must store: a path of 10
    // characters is written as 22 bytes.
    LONG written =
        RegSetValueExW(key, TEXT(""), 0, REG_SZ, reinterpret_cast<const BYTE*>(path), (length + 1) * sizeof(WCHAR));
    RegCloseKey(key);
    return written == ERROR_SUCCESS ? S_OK : E_FAIL;
}

// Removes the InprocServer32 key but not the class key above it. With no such key left, a second
// call returns E_FAIL.
STDAPI DllUnregisterServer() { return RegDeleteKeyW(HKEY_CLASSES_ROOT, kClassKey) == ERROR_SUCCESS ? S_OK : E_FAIL; }
