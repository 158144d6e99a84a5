// The table of built-in classes: class identifier -> the function that hands
// out the class's objects.
#include "com/com.h"

#include <ceplatform/com.h>
#include <msxml2.h>

#include <mutex>
#include <vector>

namespace ce::com {

namespace {

struct BuiltinClass {
    CLSID clsid;
    LPFNGETCLASSOBJECT getClassObject;
};

struct BuiltinTable {
    std::mutex lock;
    std::vector<BuiltinClass> classes;

    BuiltinClass* Find(REFCLSID clsid) {
        for (BuiltinClass& c : classes)
            if (c.clsid == clsid) return &c;
        return nullptr;
    }
};

// The classes the platform serves itself, registered before any request.
// Never destroyed: services may register from their own static initialisers
// and objects may be asked for until the process ends.
BuiltinTable& Table() {
    static BuiltinTable* table = [] {
        auto* made = new BuiltinTable;
        made->classes.push_back({CLSID_DOMDocument, ce::xml::DocumentClassObject});
        return made;
    }();
    return *table;
}

} // namespace

bool GetBuiltinClassObject(REFCLSID clsid, REFIID riid, void** ppv, HRESULT& hr) {
    LPFNGETCLASSOBJECT getClassObject = nullptr;
    {
        BuiltinTable& table = Table();
        std::lock_guard<std::mutex> hold(table.lock);
        BuiltinClass* found = table.Find(clsid);
        if (!found) return false;
        getClassObject = found->getClassObject;
    }
    // Called without the lock: a class object may create other objects.
    hr = getClassObject(clsid, riid, ppv);
    return true;
}

} // namespace ce::com

EXTERN_C HRESULT WINAPI CeRegisterBuiltinClass(REFCLSID clsid, LPFNGETCLASSOBJECT getClassObject) {
    if (!getClassObject) return E_INVALIDARG;
    auto& table = ce::com::Table();
    std::lock_guard<std::mutex> hold(table.lock);
    if (auto* found = table.Find(clsid))
        found->getClassObject = getClassObject;
    else
        table.classes.push_back({clsid, getClassObject});
    return S_OK;
}

EXTERN_C HRESULT WINAPI CeRevokeBuiltinClass(REFCLSID clsid) {
    auto& table = ce::com::Table();
    std::lock_guard<std::mutex> hold(table.lock);
    for (auto it = table.classes.begin(); it != table.classes.end(); ++it) {
        if (it->clsid != clsid) continue;
        table.classes.erase(it);
        return S_OK;
    }
    return S_FALSE;
}
