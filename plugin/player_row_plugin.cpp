// PlayerRowPlugin: construction and destruction, identity and the shared
// reference count, and the row's two fixed answers.
#include "plugin/player_row_plugin.h"

#include "row/reset_share.h"
#include "server/module_state.h"

#include <cstring>
#include <new>

namespace {

enum class Face { Main, Persistence };

// Every interface the object answers, and the face that answers it. Both
// faces look interfaces up here.
struct InterfaceRow {
    const IID* iid;
    Face face;
};

const InterfaceRow kInterfaces[] = {
    {&IID_IUnknown, Face::Main},        {&IID_IObjectWithSite, Face::Main},       {&IID_IRowPlugin, Face::Main},
    {&IID_IPersist, Face::Persistence}, {&IID_IPersistStream, Face::Persistence},
};

constexpr LONG kRowHeight = 20;

} // namespace

PlayerRowPlugin::PlayerRowPlugin()
    : RefCount(1), Host(nullptr), Resets(new (std::nothrow) ResetShare(this)), RowHandle(0), Indicator(IndicatorNone) {
    InterlockedIncrement(&moduleLockCount);
    std::memset(&Settings, 0, sizeof(Settings));
}

// Run by the host's last Release, on the thread it chose: reset threads
// hold only the shared record, which the row leaves here, so a thread that
// wakes later touches nothing of the row.
PlayerRowPlugin::~PlayerRowPlugin() {
    if (Settings.Font) DeleteObject(Settings.Font);
    if (Settings.IconBitmap) DeleteObject(Settings.IconBitmap);
    if (Resets) {
        // A host that lets the row go without taking its site back still
        // gets its reference back, here, once no reset thread calls it.
        if (IRowHost* host = Resets->Detach()) {
            Resets->WaitForHostCalls();
            host->Release();
        }
        Resets->Release();
    }
    // Last: once the count is 0 the module may be unloaded.
    InterlockedDecrement(&moduleLockCount);
}

STDMETHODIMP PlayerRowPlugin::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    for (const InterfaceRow& row : kInterfaces) {
        if (!IsEqualIID(iid, *row.iid)) continue;
        if (row.face == Face::Main)
            *out = static_cast<IRowPlugin*>(this);
        else
            *out = static_cast<IPersistStream*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) PlayerRowPlugin::AddRef() { return InterlockedIncrement(&RefCount); }

STDMETHODIMP_(ULONG) PlayerRowPlugin::Release() {
    const LONG count = InterlockedDecrement(&RefCount);
    if (count > 0) return count;
    delete this;
    return 0;
}

STDMETHODIMP PlayerRowPlugin::GetRowHeight(LONG* height) {
    if (!height) return E_POINTER;
    *height = kRowHeight;
    return S_OK;
}

STDMETHODIMP PlayerRowPlugin::GetSelectable(LONG* selectable) {
    if (!selectable) return E_POINTER;
    *selectable = TRUE;
    return S_OK;
}
