// A host that tears COM down while a row's reset thread sleeps: the module,
// loaded through COM, is asked to unload, then COM closes on the host's
// thread, which unloads it whatever it answers; the reset thread wakes after
// that. The program reports what it saw, one "key value" line per fact, and
// answers 0 when the module stayed mapped for the sleeping thread and the
// thread then ended:
//   qtp-teardown-probe Action|Right|Left
// A reset thread that woke in unmapped code would end the process instead.
#include "contract/class_id.h"
#include "contract/host_contract.h"
#include "support/exported.h"
#include "support/fake_row_host.h"
#include "support/player_window.h"
#include "support/test_clock.h"

#include <ole2.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

using ServerFunction = HRESULT(STDAPICALLTYPE*)();

void Report(const char* key, long value) {
    std::printf("%s %ld\n", key, value);
    std::fflush(stdout);
}

bool ModuleLoaded() { return GetModuleHandleW(TEXT("QTP_HomePlugin.dll")) != nullptr; }

// Until the module has gone, or, where COM keeps it (Wine keeps what it
// loaded to the end of the process), until it says it may go: its reset
// threads have ended. The module is held while it is asked.
bool WaitForTheThread() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
        if (!ModuleLoaded()) return true;
        HMODULE held = LoadLibraryW(TEXT("QTP_HomePlugin.dll"));
        auto canUnloadNow = held ? qtp::test::Exported<ServerFunction>(held, "DllCanUnloadNow") : nullptr;
        const bool idle = canUnloadNow && canUnloadNow() == S_OK;
        if (held) FreeLibrary(held);
        if (idle) return true;
        Sleep(1);
    }
    return false;
}

int Run(const HostEvent& command) {
    HMODULE module = LoadLibraryW(TEXT("QTP_HomePlugin.dll"));
    if (!module) return 2;
    auto registerServer = qtp::test::Exported<ServerFunction>(module, "DllRegisterServer");
    if (!registerServer || registerServer() != S_OK) return 2;
    FreeLibrary(module);
    Report("loaded-before", ModuleLoaded() ? 1 : 0);

    qtp::test::TestClock clock;
    qtp::test::PlayerWindow player;
    CoInitialize(nullptr);
    IRowPlugin* row = nullptr;
    if (FAILED(CoCreateInstance(CLSID_PlayerRowPlugin, nullptr, CLSCTX_INPROC_SERVER, IID_IRowPlugin,
                                reinterpret_cast<void**>(&row))))
        return 2;
    qtp::test::FakeRowHost* host = new qtp::test::FakeRowHost;
    host->SetHeld(true);
    row->SetSite(host);
    HostEvent event = command;
    row->HandleEvent(&event);
    Report("row-released", static_cast<long>(row->Release()));

    CoFreeUnusedLibraries();
    Report("loaded-after-free-unused", ModuleLoaded() ? 1 : 0);
    CoUninitialize();
    // Still mapped: the sleeping thread holds the module itself.
    const bool kept = ModuleLoaded();
    Report("loaded-after-uninitialize", kept ? 1 : 0);

    const bool ended = WaitForTheThread();
    Report("thread-ended", ended ? 1 : 0);
    Report("loaded-at-end", ModuleLoaded() ? 1 : 0);
    Report("host-calls", static_cast<long>(host->Calls().size()));
    Report("host-references", host->References());
    host->Release();
    return kept && ended ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const char* name = argc > 1 ? argv[1] : "";
    HostEvent event = {};
    if (std::strcmp(name, "Action") == 0) {
        event.Kind = HostEventAction;
    } else if (std::strcmp(name, "Right") == 0 || std::strcmp(name, "Left") == 0) {
        event.Kind = HostEventKey;
        event.KeyCode = name[0] == 'R' ? VK_RIGHT : VK_LEFT;
    } else {
        std::fprintf(stderr, "usage: qtp-teardown-probe Action|Right|Left\n");
        return 2;
    }
    return Run(event);
}
