// The indicator timer: every command starts a reset thread that clears the
// indicator after two seconds and asks the host to repaint the row. None is
// cancelled or waited for; the first to wake clears whatever is showing.
#include "plugin/player_row_plugin.h"

#include "server/module_state.h"

namespace {

const DWORD kIndicatorMilliseconds = 2000;
const LONG kRepaintValue = 2;

} // namespace

// Runs on the reset threads. The host is called under HostLock, so SetSite
// on the host's thread waits for a call under way and the thread never
// calls a host that SetSite has given up. Without a host nothing is asked.
HRESULT PlayerRowPlugin::ClearIndicator() {
    Indicator = IndicatorNone;
    HRESULT result = S_FALSE;
    EnterCriticalSection(&HostLock);
    if (Host) result = Host->InvalidateRow(RowHandle.load(), kRepaintValue);
    LeaveCriticalSection(&HostLock);
    return result;
}

// The thread owns the reference that StartIndicatorReset took for it. Its
// Release may be the row's last, and with it the module's last lock: the
// thread holds the module itself for those steps and lets it go as it ends,
// so it never returns into code that may have been unloaded.
DWORD WINAPI PlayerRowPlugin::IndicatorResetThread(LPVOID parameter) {
    PlayerRowPlugin* row = static_cast<PlayerRowPlugin*>(parameter);
    if (!row) return 0;
    Sleep(kIndicatorMilliseconds);
    row->ClearIndicator();
    HMODULE module = HoldModule();
    row->Release();
    if (module) FreeLibraryAndExitThread(module, 0);
    return 0;
}

// The row stays alive for the thread, and with it the module's lock count,
// until the thread ends. A thread that cannot be made gives its reference
// back at once and nothing is reported.
void PlayerRowPlugin::StartIndicatorReset() {
    AddRef();
    HANDLE thread = CreateThread(NULL, 0, IndicatorResetThread, this, 0, NULL);
    if (thread)
        CloseHandle(thread);
    else
        Release();
}
