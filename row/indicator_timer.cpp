// The indicator timer: every command starts a reset thread that clears the
// indicator after two seconds and asks the host to repaint the row. None is
// cancelled or waited for; the first to wake clears whatever is showing.
#include "plugin/player_row_plugin.h"

#include "row/reset_share.h"
#include "server/module_state.h"

#include <new>

namespace {

const DWORD kIndicatorMilliseconds = 2000;

// What one reset thread holds: the row's shared record and a load reference
// on the module, both taken before the thread starts.
struct ResetTicket {
    ResetShare* share;
    HMODULE module;
};

} // namespace

// The thread reaches the row only through the shared record, which knows
// whether the row is still there. It gives its module reference back as it
// ends, so it never returns into code that may have been unloaded.
DWORD WINAPI PlayerRowPlugin::IndicatorResetThread(LPVOID parameter) {
    ResetTicket* held = static_cast<ResetTicket*>(parameter);
    if (!held) return 0;
    const ResetTicket ticket = *held;
    delete held;
    Sleep(kIndicatorMilliseconds);
    ticket.share->ClearIndicator();
    ticket.share->Release();
    InterlockedDecrement(&moduleResetThreads);
    if (ticket.module) FreeLibraryAndExitThread(ticket.module, 0);
    return 0;
}

// Without a module reference of its own a thread could outlive the module,
// so none starts; nor when the thread cannot be made. Either way nothing is
// reported, and what was taken for the thread is given back.
void PlayerRowPlugin::StartIndicatorReset() {
    HMODULE module = NULL;
    if (!HoldModule(&module)) return;
    ResetTicket* ticket = new (std::nothrow) ResetTicket{Resets, module};
    if (!ticket) {
        if (module) FreeLibrary(module);
        return;
    }
    Resets->AddRef();
    InterlockedIncrement(&moduleResetThreads);
    HANDLE thread = CreateThread(NULL, 0, IndicatorResetThread, ticket, 0, NULL);
    if (thread) {
        CloseHandle(thread);
        return;
    }
    InterlockedDecrement(&moduleResetThreads);
    Resets->Release();
    delete ticket;
    if (module) FreeLibrary(module);
}
