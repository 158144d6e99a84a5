// qtp-demo: what a host sees of the module. It registers the module as
// regsvr32 would, reads the registration back, creates one row through
// CoCreateInstance by the class identifier, asks it for its interfaces and
// its two fixed answers, and watches DllCanUnloadNow around the release.
// It exits with 0 when every answer is the one a row must give.
#include <windows.h>
#include <ole2.h>

#include "host/demo/private_registry.h"
#include "host/common/hresult_text.h"
#include "host/common/text.h"
#include "contract/host_contract.h"
#include "contract/class_id.h"

#include <cstdio>
#include <string>

namespace {

using ServerFunction = HRESULT(STDAPICALLTYPE*)();

// Starts true; a single unexpected answer clears it and nothing sets it again, so the exit status
// covers the whole report whatever order the checks run in.
bool allExpected = true;

// One line of the report; a mark shows an answer other than the expected one.
void Line(const std::string& what, const std::string& answer, bool expected) {
    if (!expected) allExpected = false;
    std::printf("%s %-40s %s\n", expected ? " " : "!", what.c_str(), answer.c_str());
}

// Checks that the default value under the key is a REG_SZ whose stored size includes its
// terminator. Either registry call failing counts as an unexpected answer, and the key is closed
// before the second status is looked at, so no path leaves it open.
void ShowDefaultValue(const char* label, const WCHAR* key) {
    std::string what = std::string(label) + ", default value";
    HKEY opened = NULL;
    LONG status = RegOpenKeyExW(HKEY_CLASSES_ROOT, key, 0, KEY_READ, &opened);
    if (status != ERROR_SUCCESS) {
        Line(what, "cannot open: error " + std::to_string(status), false);
        return;
    }
    WCHAR data[MAX_PATH + 2] = {};
    DWORD type = REG_NONE;
    // One WCHAR is held back from the size offered, so the zeroed buffer still ends in a null when
    // the stored string has none.
    DWORD bytes = sizeof(data) - sizeof(WCHAR);
    status = RegQueryValueExW(opened, TEXT(""), nullptr, &type, reinterpret_cast<BYTE*>(data), &bytes);
    RegCloseKey(opened);
    if (status != ERROR_SUCCESS) {
        Line(what, "no default value: error " + std::to_string(status), false);
        return;
    }
    std::string text = Utf8(data);
    // The byte count must cover the terminating null: a text of 10 ASCII characters has to report
    // (10 + 1) * 2 = 22 bytes.
    Line(what,
         std::string(type == REG_SZ ? "REG_SZ" : "type " + std::to_string(type)) + ", " + std::to_string(bytes) +
             " bytes: \"" + text + "\"",
         type == REG_SZ && bytes == (text.size() + 1) * 2);
}

// The two pointers fetched first are the yardsticks: each later answer is compared with them by
// address to tell which face of the row it is. They keep their references until the loop is over.
void ShowInterfaces(IRowPlugin* row) {
    IUnknown* mainFace = nullptr;
    IUnknown* persistenceFace = nullptr;
    row->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&mainFace));
    row->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persistenceFace));
    struct Query {
        const char* name;
        const IID* iid;
        const char* face; // null: not offered
    } const queries[] = {
        {"IUnknown", &IID_IUnknown, "main face"},
        {"IObjectWithSite", &IID_IObjectWithSite, "main face"},
        {"IRowPlugin", &IID_IRowPlugin, "main face"},
        {"IPersist", &IID_IPersist, "persistence face"},
        {"IPersistStream", &IID_IPersistStream, "persistence face"},
        {"IClassFactory", &IID_IClassFactory, nullptr},
        {"IRowHost", &IID_IRowHost, nullptr},
    };
    std::printf("  QueryInterface\n");
    for (const Query& q : queries) {
        void* out = nullptr;
        HRESULT hr = row->QueryInterface(*q.iid, &out);
        std::string face = !out                     ? ""
                           : out == mainFace        ? ", main face"
                           : out == persistenceFace ? ", persistence face"
                                                    : ", another pointer";
        // For IPersist this wants S_OK and the persistence pointer; for IClassFactory, whose face
        // is null, it wants E_NOINTERFACE and an out pointer left null.
        bool expected = q.face ? hr == S_OK && face == std::string(", ") + q.face : hr == E_NOINTERFACE && !out;
        Line(std::string("  ") + q.name, HResultText(hr) + face, expected);
        // A successful query adds a reference. Without this release the count in Run would not
        // reach 0. The cast fits whichever interface came back, since every COM interface begins
        // with the IUnknown methods.
        if (out) static_cast<IUnknown*>(out)->Release();
    }
    if (mainFace) mainFace->Release();
    if (persistenceFace) persistenceFace->Release();
}

// Registration has to come before CoCreateInstance, which finds the module through the registered
// class. A missing module or export ends the run at once; later wrong answers are only marked, so
// the report goes on.
int Run() {
    HMODULE module = LoadLibraryW(TEXT("QTP_HomePlugin.dll"));
    if (!module) {
        std::printf("! cannot load QTP_HomePlugin.dll beside the demo: error %u\n", GetLastError());
        return 1;
    }
    WCHAR path[MAX_PATH + 1] = {};
    GetModuleFileNameW(module, path, MAX_PATH + 1);
    std::printf("  %-40s %s\n", "module", Utf8(path).c_str());
    auto exported = [module](const char* name) {
        return reinterpret_cast<ServerFunction>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
    };
    // The module is not freed in this function, so both pointers stay valid through the last
    // DllCanUnloadNow call. An export that is not found comes back null and is caught below.
    ServerFunction registerServer = exported("DllRegisterServer");
    ServerFunction canUnloadNow = exported("DllCanUnloadNow");
    if (!registerServer || !canUnloadNow) {
        std::printf("! the module does not export DllRegisterServer and DllCanUnloadNow\n");
        return 1;
    }

    HRESULT registered = registerServer();
    Line("DllRegisterServer", HResultText(registered), registered == S_OK);
    std::printf("  %-40s HKCR\\%s\n", "class key", Utf8(PLAYER_ROW_PLUGIN_CLASS_KEY).c_str());
    ShowDefaultValue("class key", PLAYER_ROW_PLUGIN_CLASS_KEY);
    ShowDefaultValue("class key\\InprocServer32", PLAYER_ROW_PLUGIN_CLASS_KEY TEXT("\\InprocServer32"));

    // COM must be up before CoCreateInstance, and the row must be released before the matching
    // CoUninitialize.
    CoInitialize(nullptr);
    IRowPlugin* row = nullptr;
    HRESULT created = CoCreateInstance(CLSID_PlayerRowPlugin, nullptr, CLSCTX_INPROC_SERVER, IID_IRowPlugin,
                                       reinterpret_cast<void**>(&row));
    Line("CoCreateInstance(IRowPlugin)", HResultText(created), created == S_OK && row);
    if (row) {
        ShowInterfaces(row);
        LONG height = 0;
        HRESULT hr = row->GetRowHeight(&height);
        Line("GetRowHeight", HResultText(hr) + ", " + std::to_string(height), hr == S_OK && height == 20);
        LONG selectable = 0;
        hr = row->GetSelectable(&selectable);
        Line("GetSelectable", HResultText(hr) + ", " + std::to_string(selectable), hr == S_OK && selectable == 1);
        // S_FALSE means that the module is still in use, which must hold while Run has its
        // reference.
        HRESULT alive = canUnloadNow();
        Line("DllCanUnloadNow with the row alive", HResultText(alive), alive == S_FALSE);
        // Release returns the references that remain: 0 shows that ShowInterfaces gave back all it
        // took. The row must not be touched after this.
        ULONG left = row->Release();
        Line("Release", std::to_string(left), left == 0);
        HRESULT released = canUnloadNow();
        Line("DllCanUnloadNow after the release", HResultText(released), released == S_OK);
    }
    CoUninitialize();
    return allExpected ? 0 : 1;
}

} // namespace

int main() {
    // Lives until main returns, so a temporary registry is deleted only after Run has finished
    // with it.
    PrivateRegistry registry;
    if (registry.path().empty()) {
        std::printf("! cannot make a private registry in the temporary directory\n");
        return 1;
    }
    std::printf("  %-40s %s%s\n", "registry", registry.isPrivate() ? "private, " : "CE_REGISTRY_PATH, ",
                registry.path().c_str());
    int status = Run();
    std::printf("%s\n", status == 0 ? "  every answer as expected" : "! some answers differ (marked !)");
    return status;
}
