// CoInitialize and CoUninitialize: a per-thread count and the thread's
// concurrency model. A thread that never initialised makes no objects.
#include "com/com.h"

#include <objbase.h>
#include <winbase.h>

#include <atomic>

namespace {

constexpr DWORD kKnownFlags = COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE | COINIT_SPEED_OVER_MEMORY;

struct Apartment {
    ULONG initialisations = 0;
    bool apartmentThreaded = false;
};

thread_local Apartment apartment;

std::atomic<DWORD> lastThreadNumber{0};
thread_local DWORD threadNumber = 0;

} // namespace

// S_OK for the first call on a thread, S_FALSE for later ones with the same
// model; RPC_E_CHANGED_MODE, not counted, for another model.
EXTERN_C HRESULT STDAPICALLTYPE CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit) {
    if (pvReserved || (dwCoInit & ~kKnownFlags)) return E_INVALIDARG;
    bool apartmentThreaded = (dwCoInit & COINIT_APARTMENTTHREADED) != 0;
    if (apartment.initialisations > 0) {
        if (apartment.apartmentThreaded != apartmentThreaded) return RPC_E_CHANGED_MODE;
        ++apartment.initialisations;
        return S_FALSE;
    }
    apartment.initialisations = 1;
    apartment.apartmentThreaded = apartmentThreaded;
    return S_OK;
}

EXTERN_C HRESULT STDAPICALLTYPE CoInitialize(LPVOID pvReserved) {
    return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED);
}

// One more call than initialisations does nothing. The last one closes the
// thread's COM, which unloads the server modules that the thread loaded.
EXTERN_C void STDAPICALLTYPE CoUninitialize() {
    if (apartment.initialisations == 0) return;
    if (--apartment.initialisations == 0) ce::com::FreeThreadServers(GetCurrentThreadId());
}

bool ce::com::ThreadInitialisedCom() { return apartment.initialisations > 0; }

EXTERN_C DWORD STDAPICALLTYPE CoGetCurrentProcess() {
    if (threadNumber == 0) threadNumber = ++lastThreadNumber;
    return threadNumber;
}
