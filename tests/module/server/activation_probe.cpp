// A fresh process that does one step of a host's life with the module and
// reports what it saw, one "key value" line per fact:
//   qtp-activation-probe register   loads the module by name and registers it
//   qtp-activation-probe create     creates a row through the registry alone
#include <windows.h>
#include <ole2.h>

#include "contract/class_id.h"
#include "contract/host_contract.h"
#include "support/exported.h"
#include "support/wide_text.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using qtp::test::Exported;
using qtp::test::Narrow;
using ServerFunction = HRESULT(STDAPICALLTYPE*)();

// Facts are printed as signed 64-bit numbers, so a failing HRESULT cast to DWORD first comes out
// positive: 0x80040154 prints as 2147746132.
void Report(const char* key, long long value) { std::printf("%s %lld\n", key, value); }

// The exit code tells only whether the module loaded and exports the function. A failing HRESULT
// still ends in 0, so the caller must read the "register" line as well.
int Register() {
    HMODULE module = LoadLibraryW(TEXT("QTP_HomePlugin.dll"));
    Report("loaded", module ? 1 : 0);
    if (!module) return 1;
    auto registerServer = Exported<ServerFunction>(module, "DllRegisterServer");
    if (!registerServer) return 1;
    Report("register", static_cast<DWORD>(registerServer()));
    return 0;
}

int Create() {
    // GetModuleHandleW finds a module only if it is already loaded and never loads one. A 0 here
    // and a 1 in "loaded-after" therefore show that CoCreateInstance brought the module in.
    Report("loaded-before", GetModuleHandleW(TEXT("QTP_HomePlugin.dll")) ? 1 : 0);
    CoInitialize(nullptr);
    IRowPlugin* row = nullptr;
    HRESULT created = CoCreateInstance(CLSID_PlayerRowPlugin, nullptr, CLSCTX_INPROC_SERVER, IID_IRowPlugin,
                                       reinterpret_cast<void**>(&row));
    // Reported before the early return, so that a refused creation still leaves its code in the
    // output.
    Report("create", static_cast<DWORD>(created));
    if (FAILED(created) || !row) return 1;
    HMODULE module = GetModuleHandleW(TEXT("QTP_HomePlugin.dll"));
    Report("loaded-after", module ? 1 : 0);
    WCHAR path[MAX_PATH + 1] = {};
    GetModuleFileNameW(module, path, MAX_PATH + 1);
    std::printf("module-path %s\n", Narrow(path).c_str());

    LONG height = 0;
    LONG selectable = 0;
    row->GetRowHeight(&height);
    row->GetSelectable(&selectable);
    Report("height", height);
    Report("selectable", selectable);
    IPersistStream* persistence = nullptr;
    Report("persist",
           static_cast<DWORD>(row->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persistence))));
    CLSID clsid = {};
    if (persistence) {
        persistence->GetClassID(&clsid);
        // The extra reference must go before the row's own Release below, or that one could not
        // report 0 as the count left.
        persistence->Release();
    }
    Report("class-id-matches", IsEqualCLSID(clsid, CLSID_PlayerRowPlugin) ? 1 : 0);

    // The export is looked up once and asked twice, on either side of the row's last Release, so
    // the two answers differ only by that row.
    auto canUnload = Exported<ServerFunction>(module, "DllCanUnloadNow");
    Report("unload-while-alive", canUnload ? static_cast<DWORD>(canUnload()) : -1);
    Report("release", row->Release());
    Report("unload-after-release", canUnload ? static_cast<DWORD>(canUnload()) : -1);
    CoUninitialize();
    return 0;
}

} // namespace

// Exit code 2 means a wrong command line, which keeps it apart from the 1 of a step that failed.
int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "register") == 0) return Register();
    if (argc == 2 && std::strcmp(argv[1], "create") == 0) return Create();
    std::fprintf(stderr, "usage: %s register|create\n", argv[0]);
    return 2;
}
