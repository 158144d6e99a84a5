// Self-registration: the class key with its name, and the InprocServer32 key
// with the module's own path, under HKEY_CLASSES_ROOT.
#include "server/exports.h"

#include "contract/class_id.h"

namespace {

// One key of the registration and the text of its default value. Each key
// is made under the key of the row before it, the first under
// HKEY_CLASSES_ROOT; a row without text gets the module's file path.
struct RegistrationRow {
    LPCWSTR key;
    LPCWSTR text;
};

const RegistrationRow kRegistration[] = {
    {PLAYER_ROW_PLUGIN_CLASS_KEY, TEXT("QTP_Plugin")},
    {TEXT("InprocServer32"), nullptr},
};
constexpr int kRegistrationRows = sizeof(kRegistration) / sizeof(kRegistration[0]);

// The same keys in the order they are deleted: each before the key that
// holds it.
const LPCWSTR kRegisteredKeys[] = {
    PLAYER_ROW_PLUGIN_CLASS_KEY TEXT("\\InprocServer32"),
    PLAYER_ROW_PLUGIN_CLASS_KEY,
};

constexpr DWORD kPathCapacity = MAX_PATH + 1;

// The module finds itself by its file name, wherever it was loaded from. A
// path cut short by the buffer is no path.
bool FindModulePath(WCHAR (&path)[kPathCapacity]) {
    HMODULE module = GetModuleHandleW(TEXT("QTP_homeplugin.dll"));
    if (!module) return false;
    DWORD length = GetModuleFileNameW(module, path, kPathCapacity);
    return length > 0 && length < kPathCapacity;
}

LONG SetDefaultText(HKEY key, LPCWSTR text) {
    DWORD bytes = static_cast<DWORD>((lstrlenW(text) + 1) * sizeof(WCHAR));
    return RegSetValueExW(key, TEXT(""), 0, REG_SZ, reinterpret_cast<const BYTE*>(text), bytes);
}

} // namespace

// Stops at the first step that fails; what was written before stays.
STDAPI DllRegisterServer() {
    WCHAR noClass[] = TEXT("");
    WCHAR path[kPathCapacity];
    HKEY keys[kRegistrationRows] = {};
    HKEY parent = HKEY_CLASSES_ROOT;
    bool written = true;
    for (int i = 0; written && i < kRegistrationRows; ++i) {
        const RegistrationRow& row = kRegistration[i];
        HKEY key = NULL;
        written = RegCreateKeyExW(parent, row.key, 0, noClass, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr) == ERROR_SUCCESS;
        if (!written) break;
        keys[i] = key;
        LPCWSTR text = row.text;
        if (!text) {
            written = FindModulePath(path);
            text = path;
        }
        written = written && SetDefaultText(key, text) == ERROR_SUCCESS;
        parent = key;
    }
    for (int i = kRegistrationRows - 1; i >= 0; --i)
        if (keys[i]) RegCloseKey(keys[i]);
    return written ? S_OK : E_FAIL;
}

// A key that cannot be deleted keeps every key above it.
STDAPI DllUnregisterServer() {
    for (LPCWSTR key : kRegisteredKeys)
        if (RegDeleteKeyW(HKEY_CLASSES_ROOT, key) != ERROR_SUCCESS) return E_FAIL;
    return S_OK;
}
