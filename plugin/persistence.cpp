// The persistence face: the row's settings travel as the raw 532 bytes of
// RowSettings, with no header before them.
#include "plugin/player_row_plugin.h"

#include "server/class_id.h"

STDMETHODIMP PlayerRowPlugin::GetClassID(CLSID* out) {
    if (!out) return E_POINTER;
    *out = CLSID_PlayerRowPlugin;
    return S_OK;
}

// There is no dirty flag: the row always counts as changed.
STDMETHODIMP PlayerRowPlugin::IsDirty() {
    return S_OK;
}

STDMETHODIMP PlayerRowPlugin::Load(IStream* stream) {
    return S_OK;
}

// A write that fails, or stops short of the whole record, is reported: the
// host must not take the settings for saved.
STDMETHODIMP PlayerRowPlugin::Save(IStream* stream, BOOL clearDirty) {
    if (!stream) return E_POINTER;
    ULONG written = 0;
    HRESULT result = stream->Write(&RowSettings, sizeof(RowSettings), &written);
    if (FAILED(result)) return result;
    return written == sizeof(RowSettings) ? S_OK : STG_E_MEDIUMFULL;
}

STDMETHODIMP PlayerRowPlugin::GetSizeMax(ULARGE_INTEGER* size) {
    if (!size) return E_POINTER;
    size->QuadPart = sizeof(RowSettings);
    return S_OK;
}
