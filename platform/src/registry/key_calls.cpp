// The Reg* calls on keys.
#include "registry/names.h"
#include "registry/session.h"
#include "utf/conversion.h"

#include <windows.h>

using namespace ce::registry;

EXTERN_C LONG WINAPI RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass, DWORD dwOptions,
                                     REGSAM samDesired, LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                                     LPDWORD lpdwDisposition) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    // No key at all leaves the result as it was (as Wine answers).
    if (hKey == nullptr) return ERROR_INVALID_HANDLE;
    *phkResult = nullptr;
    return WithKey(hKey, [&](Session& session, Store& store, std::int64_t base) -> LONG {
        std::vector<Name> path;
        // A null or empty subkey gives an empty path, which stands for the key of hKey itself.
        if (LONG error = SplitPath(lpSubKey, path)) return error;
        std::int64_t key;
        bool created;
        if (LONG error = store.CreateKey(base, path, key, created)) return error;
        // With an empty path a predefined root comes back as the same handle; any other key gets a
        // new handle. The disposition is written only after this has succeeded.
        if (LONG error = HandOut(session, hKey, path.empty(), key, *phkResult)) return error;
        if (lpdwDisposition) *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
        return ERROR_SUCCESS;
    });
}

EXTERN_C LONG WINAPI RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    // The result is already null here, so a failure in resolving, splitting or opening leaves the
    // caller no stale handle. Unlike in RegCreateKeyExW, this holds for a null hKey too.
    return WithKey(hKey, [&](Session& session, Store& store, std::int64_t base) -> LONG {
        std::vector<Name> path;
        if (LONG error = SplitPath(lpSubKey, path)) return error;
        std::int64_t key;
        if (LONG error = store.OpenKey(base, path, key)) return error;
        return HandOut(session, hKey, path.empty(), key, *phkResult);
    });
}

EXTERN_C LONG WINAPI RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
    // SplitPath would take null as an empty path, so it has to be refused here; an empty string
    // does go on to DeleteKey.
    if (!lpSubKey) return ERROR_INVALID_PARAMETER;
    return WithKey(hKey, [&](Session&, Store& store, std::int64_t base) -> LONG {
        std::vector<Name> path;
        if (LONG error = SplitPath(lpSubKey, path)) return error;
        return store.DeleteKey(base, path);
    });
}

// Keys carry no class: lpClass receives the empty string. A missing name
// buffer is a buffer with no room (as Wine answers).
EXTERN_C LONG WINAPI RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                                   LPWSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
    if (!lpcchName || lpReserved) return ERROR_INVALID_PARAMETER;
    std::string name;
    std::int64_t written = 0;
    // Name and time go into locals first, and the caller's buffers are filled only after the
    // lookup has succeeded.
    LONG error = WithKey(hKey, [&](Session&, Store& store, std::int64_t key) -> LONG {
        return store.SubkeyAt(key, dwIndex, name, written);
    });
    if (error) return error;
    std::u16string text = NameText(name);
    // The count passed in includes the terminator: "abc" needs 4, and with 3 the test 3 >= 3
    // answers ERROR_MORE_DATA. The count is left as it was, so it does not tell the size needed.
    if (!lpName || text.size() >= *lpcchName) return ERROR_MORE_DATA;
    // Even the empty class needs one unit for its terminator. Both size checks come before the
    // first write, so a call that fails fills no buffer halfway.
    if (lpClass && lpcchClass && *lpcchClass == 0) return ERROR_MORE_DATA;
    text.copy(lpName, text.size());
    lpName[text.size()] = u'\0';
    *lpcchName = static_cast<DWORD>(text.size());
    if (lpClass && lpcchClass) lpClass[0] = u'\0';
    if (lpcchClass) *lpcchClass = 0;
    if (lpftLastWriteTime) {
        // The 64-bit time is split into halves: 0x01D9000012345678 gives low 0x12345678 and high
        // 0x01D90000.
        lpftLastWriteTime->dwLowDateTime = static_cast<DWORD>(written);
        lpftLastWriteTime->dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(written) >> 32);
    }
    return ERROR_SUCCESS;
}

EXTERN_C LONG WINAPI RegCloseKey(HKEY hKey) {
    // Roots are not in the handle table, where Remove would report them as not open. Closing one
    // does nothing and it stays usable.
    if (IsRootHandle(hKey)) return ERROR_SUCCESS;
    // The table takes its own lock, so the session lock is not needed here. Closing a handle that
    // is no longer open answers ERROR_INVALID_HANDLE.
    return TheSession().handles.Remove(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
