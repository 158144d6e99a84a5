// The Reg* calls on values.
#include "registry/names.h"
#include "registry/session.h"
#include "utf/conversion.h"

#include <windows.h>

#include <algorithm>

using namespace ce::registry;

namespace {

bool IsString(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// A string stored without its terminating null is read back with one, so
// that every string a caller receives ends in a null. (The reference
// implementation adds the null when the value is set, by looking one unit
// past the caller's data; this store keeps the bytes as given and adds it
// when they are read.)
bool NeedsTerminator(const StoredValue& value) {
    std::size_t size = value.data.size();
    return IsString(value.type) && size >= 2 && size % 2 == 0 && (value.data[size - 2] || value.data[size - 1]);
}

DWORD ReadSize(const StoredValue& value) {
    return static_cast<DWORD>(value.data.size() + (NeedsTerminator(value) ? 2 : 0));
}

// Writes ReadSize(value) bytes.
void ReadInto(const StoredValue& value, BYTE* out) {
    std::copy(value.data.begin(), value.data.end(), out);
    if (NeedsTerminator(value)) out[value.data.size()] = out[value.data.size() + 1] = 0;
}

} // namespace

EXTERN_C LONG WINAPI RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                                    DWORD cbData) {
    if (!lpData && cbData) return ERROR_NOACCESS;
    if (cbData > kMaxValueBytes) return ERROR_NOT_ENOUGH_MEMORY;
    return WithKey(hKey, [&](Session&, Store& store, std::int64_t key) -> LONG {
        Name name;
        if (!MakeValueName(lpValueName, name)) return ERROR_INVALID_PARAMETER;
        return store.SetValue(key, name, dwType, lpData, cbData);
    });
}

// The buffer is written only when the whole value fits; lpType and lpcbData
// are written whenever the value exists.
EXTERN_C LONG WINAPI RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                                      LPDWORD lpcbData) {
    if (lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
    StoredValue value;
    LONG error = WithKey(hKey, [&](Session&, Store& store, std::int64_t key) -> LONG {
        Name name;
        if (!MakeValueName(lpValueName, name)) return ERROR_INVALID_PARAMETER;
        return store.GetValue(key, name, value);
    });
    // A size query of a value that is not there answers the size 0; with a
    // buffer the count is left as it was.
    if (error == ERROR_FILE_NOT_FOUND && !lpData && lpcbData) *lpcbData = 0;
    if (error) return error;
    DWORD size = ReadSize(value);
    LONG result = ERROR_SUCCESS;
    if (lpData) {
        if (*lpcbData < size) {
            result = ERROR_MORE_DATA;
        } else {
            ReadInto(value, lpData);
        }
    }
    if (lpType) *lpType = value.type;
    if (lpcbData) *lpcbData = size;
    return result;
}

EXTERN_C LONG WINAPI RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
    return WithKey(hKey, [&](Session&, Store& store, std::int64_t key) -> LONG {
        Name name;
        if (!MakeValueName(lpValueName, name)) return ERROR_INVALID_PARAMETER;
        return store.DeleteValue(key, name);
    });
}

// The name is written whenever it fits, the data only when both fit (as
// Wine answers: a data buffer that is too small still gets the name).
EXTERN_C LONG WINAPI RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName,
                                   LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    if (!lpValueName || !lpcchValueName || lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
    std::string name;
    StoredValue value;
    LONG error = WithKey(hKey, [&](Session&, Store& store, std::int64_t key) -> LONG {
        return store.ValueAt(key, dwIndex, name, value);
    });
    if (error) return error;
    std::u16string text = NameText(name);
    DWORD size = ReadSize(value);
    bool nameFits = text.size() < *lpcchValueName;
    bool fits = nameFits && (!lpData || *lpcbData >= size);
    if (nameFits) {
        text.copy(lpValueName, text.size());
        lpValueName[text.size()] = u'\0';
        *lpcchValueName = static_cast<DWORD>(text.size());
    }
    if (fits && lpData) ReadInto(value, lpData);
    if (lpType) *lpType = value.type;
    if (lpcbData) *lpcbData = size;
    return fits ? ERROR_SUCCESS : ERROR_MORE_DATA;
}
