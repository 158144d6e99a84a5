// The persistence face: the row's settings travel as the raw 532 bytes of
// RowSettings, with no header before them.
#include "plugin/player_row_plugin.h"

#include "contract/class_id.h"
#include "resources/resource.h"
#include "server/module_state.h"

namespace {

// A record that this module did not write may fill a name to its field's
// last unit: every name then ends there, and is never read past its field.
void EndNamesInTheirFields(RowSettings& settings) {
    settings.LogFont.lfFaceName[LF_FACESIZE - 1] = 0;
    settings.NormalTextColorName[ROW_COLOR_NAME_UNITS - 1] = 0;
    settings.SelectedTextColorName[ROW_COLOR_NAME_UNITS - 1] = 0;
    settings.BackgroundTextColorName[ROW_COLOR_NAME_UNITS - 1] = 0;
    settings.BorderColorName[ROW_COLOR_NAME_UNITS - 1] = 0;
}

} // namespace

STDMETHODIMP PlayerRowPlugin::GetClassID(CLSID* out) {
    if (!out) return E_POINTER;
    *out = CLSID_PlayerRowPlugin;
    return S_OK;
}

// There is no dirty flag: the row always counts as changed.
STDMETHODIMP PlayerRowPlugin::IsDirty() { return S_OK; }

// Restores the settings from the record at the stream's position and makes
// the row's own font and icon; the handles that the record carries belonged
// to the row that saved it and are never used. A stream without a record
// (nothing read) keeps the settings. A record cut short, or a failed read,
// keeps them too, so that they never mix two records, and is reported. In
// every case the font and the icon are made anew from the settings the row
// then has, and the colours resolved again: a host that does not look at
// the answer still paints a whole row.
STDMETHODIMP PlayerRowPlugin::Load(IStream* stream) {
    if (!stream) return E_POINTER;
    RowSettings record;
    ULONG read = 0;
    HRESULT result = stream->Read(&record, sizeof(record), &read);
    if (SUCCEEDED(result)) result = read == 0 || read == sizeof(record) ? S_OK : STG_E_READFAULT;
    if (result == S_OK && read == sizeof(record)) {
        const HFONT font = Settings.Font;
        const HBITMAP icon = Settings.IconBitmap;
        Settings = record;
        EndNamesInTheirFields(Settings);
        Settings.Font = font;
        Settings.IconBitmap = icon;
    }

    if (Settings.Font) DeleteObject(Settings.Font);
    if (Settings.IconBitmap) DeleteObject(Settings.IconBitmap);
    Settings.Font = CreateFontIndirectW(&Settings.LogFont);
    Settings.IconBitmap = LoadBitmapW(moduleInstance, MAKEINTRESOURCEW(IDB_ROW_ICON));
    RefreshColors();
    return result;
}

// A write that fails, or stops short of the whole record, is reported: the
// host must not take the settings for saved.
STDMETHODIMP PlayerRowPlugin::Save(IStream* stream, BOOL clearDirty) {
    if (!stream) return E_POINTER;
    ULONG written = 0;
    HRESULT result = stream->Write(&Settings, sizeof(Settings), &written);
    if (FAILED(result)) return result;
    return written == sizeof(Settings) ? S_OK : STG_E_MEDIUMFULL;
}

STDMETHODIMP PlayerRowPlugin::GetSizeMax(ULARGE_INTEGER* size) {
    if (!size) return E_POINTER;
    size->QuadPart = sizeof(Settings);
    return S_OK;
}
