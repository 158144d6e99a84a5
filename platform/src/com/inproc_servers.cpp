// In-process servers: the module that a class's InprocServer32 key
// (HKEY_CLASSES_ROOT, "CLSID\{...}\InprocServer32") names is loaded on the
// first request for one of its classes and kept in a table, one entry per
// module, until CoFreeUnusedLibraries finds that its DllCanUnloadNow answers
// S_OK.
#include "com/com.h"

#include <ceplatform/com.h>
#include <winbase.h>
#include <winreg.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace ce::com {

namespace {

constexpr int kGuidTextUnits = 39; // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" and its terminator

struct Server {
    HMODULE module;
    LPFNGETCLASSOBJECT getClassObject;
    LPFNCANUNLOADNOW canUnloadNow; // null: the module stays loaded
    DWORD loader;                  // the thread that loaded it
};

struct ServerTable {
    // Held while a module's DllGetClassObject or DllCanUnloadNow runs, so
    // that no other thread frees the module meanwhile; recursive because
    // those may ask COM for other classes.
    std::recursive_mutex lock;
    std::vector<Server> servers;

    Server* Find(HMODULE module) {
        for (Server& s : servers)
            if (s.module == module) return &s;
        return nullptr;
    }
};

ServerTable& Servers() {
    static ServerTable* table = new ServerTable;
    return *table;
}

// A module's export as the function type it has; null when it is missing.
template <typename Function>
Function ExportOf(HMODULE module, const char* name) {
    // Through the generic function pointer type, which any function pointer converts to and from.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// The module path that the registry gives for `clsid`: the InprocServer32
// key's default value, REG_SZ or REG_EXPAND_SZ (taken as it stands).
HRESULT FindServerPath(REFCLSID clsid, std::u16string& path) {
    OLECHAR guid[kGuidTextUnits];
    StringFromGUID2(clsid, guid, kGuidTextUnits);
    std::u16string keyName = u"CLSID\\" + std::u16string(guid) + u"\\InprocServer32";
    HKEY key = nullptr;
    LONG status = RegOpenKeyExW(HKEY_CLASSES_ROOT, keyName.c_str(), 0, KEY_QUERY_VALUE, &key);
    if (status != ERROR_SUCCESS) return status == ERROR_FILE_NOT_FOUND ? REGDB_E_CLASSNOTREG : REGDB_E_READREGDB;

    DWORD type = REG_NONE;
    DWORD bytes = 0;
    status = RegQueryValueExW(key, nullptr, nullptr, &type, nullptr, &bytes);
    std::u16string value((bytes + 1) / sizeof(char16_t), u'\0');
    bytes = static_cast<DWORD>(value.size() * sizeof(char16_t));
    if (status == ERROR_SUCCESS && bytes > 0)
        status = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &bytes);
    RegCloseKey(key);
    if (status == ERROR_FILE_NOT_FOUND) return REGDB_E_CLASSNOTREG;
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return REGDB_E_READREGDB;

    // The text ends at its terminator, or at the value's end without one.
    value.resize(std::min<std::size_t>(bytes / sizeof(char16_t), value.find(u'\0')));
    if (value.empty()) return REGDB_E_CLASSNOTREG;
    path = std::move(value);
    return S_OK;
}

// The table's entry for the module at `path`, loading it if need be.
HRESULT LoadServer(const std::u16string& path, ServerTable& table, Server*& server) {
    HMODULE module = LoadLibraryW(path.c_str());
    if (!module) {
        DWORD error = GetLastError();
        bool missing = error == ERROR_MOD_NOT_FOUND || error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        return missing ? CO_E_DLLNOTFOUND : CO_E_ERRORINDLL;
    }
    // The table holds one reference per module, whatever path it came by.
    if ((server = table.Find(module))) {
        FreeLibrary(module);
        return S_OK;
    }
    auto getClassObject = ExportOf<LPFNGETCLASSOBJECT>(module, "DllGetClassObject");
    if (!getClassObject) {
        FreeLibrary(module);
        return CO_E_ERRORINDLL;
    }
    auto canUnloadNow = ExportOf<LPFNCANUNLOADNOW>(module, "DllCanUnloadNow");
    table.servers.push_back({module, getClassObject, canUnloadNow, GetCurrentThreadId()});
    server = &table.servers.back();
    return S_OK;
}

} // namespace

void FreeThreadServers(DWORD thread) {
    ServerTable& table = Servers();
    std::lock_guard<std::recursive_mutex> hold(table.lock);
    for (std::size_t i = 0; i < table.servers.size();) {
        if (table.servers[i].loader != thread) {
            ++i;
            continue;
        }
        HMODULE module = table.servers[i].module;
        table.servers.erase(table.servers.begin() + static_cast<std::ptrdiff_t>(i));
        FreeLibrary(module);
    }
}

HRESULT GetServerClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    std::u16string path;
    HRESULT hr = FindServerPath(clsid, path);
    if (FAILED(hr)) return hr;
    ServerTable& table = Servers();
    std::lock_guard<std::recursive_mutex> hold(table.lock);
    Server* server = nullptr;
    hr = LoadServer(path, table, server);
    if (FAILED(hr)) return hr;
    LPFNGETCLASSOBJECT getClassObject = server->getClassObject;
    return getClassObject(clsid, riid, ppv);
}

} // namespace ce::com

EXTERN_C void STDAPICALLTYPE CoFreeUnusedLibraries() {
    auto& table = ce::com::Servers();
    std::lock_guard<std::recursive_mutex> hold(table.lock);
    // By index: a DllCanUnloadNow that asks COM for a class may add entries.
    for (std::size_t i = 0; i < table.servers.size();) {
        ce::com::Server server = table.servers[i];
        if (server.canUnloadNow && server.canUnloadNow() == S_OK) {
            table.servers.erase(table.servers.begin() + static_cast<std::ptrdiff_t>(i));
            FreeLibrary(server.module);
        } else {
            ++i;
        }
    }
}

EXTERN_C UINT WINAPI CeLoadedServerCount() {
    auto& table = ce::com::Servers();
    std::lock_guard<std::recursive_mutex> hold(table.lock);
    return static_cast<UINT>(table.servers.size());
}
