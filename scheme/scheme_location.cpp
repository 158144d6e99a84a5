// The registry values that name the colour-scheme file.
#include "scheme/scheme_location.h"

#include "toolkit/ce_compat.h"

#include <new>

namespace {

const WCHAR kHomeKey[] = TEXT("ControlPanel\\Home");

// Offered to the first query of each value: 255 wide characters.
const DWORD kFirstQueryBytes = 510;
// The longest value taken on a second query: a path of 32,767 characters
// and its terminator. A longer one names no file that can be opened, and a
// larger block is not risked on the registry's word.
const DWORD kLongestQueryBytes = 65536;

// One query of the value into a fresh zero-filled buffer of `size` bytes,
// which holds one unit more than the query is offered: its text ends inside
// the buffer, however odd the size. size receives what the registry
// reports. text becomes the buffer's text; answers the query's status.
LONG QueryInto(HKEY key, const WCHAR* name, DWORD& size, WideString& text) {
    WCHAR* buffer = new (std::nothrow) WCHAR[size / 2 + 2]();
    if (buffer == NULL) return ERROR_OUTOFMEMORY;
    DWORD type = 0;
    LONG status = RegQueryValueExW(key, name, NULL, &type, reinterpret_cast<BYTE*>(buffer), &size);
    text.Assign(buffer);
    delete[] buffer;
    return status;
}

// Queries one value as text, whatever its type: kFirstQueryBytes offered
// first, and once more, in a buffer of the size that the registry reported,
// when it answers ERROR_MORE_DATA. Answers the status of the last query.
LONG QueryText(HKEY key, const WCHAR* name, WideString& text) {
    DWORD size = kFirstQueryBytes;
    LONG status = QueryInto(key, name, size, text);
    if (status == ERROR_MORE_DATA && size <= kLongestQueryBytes) status = QueryInto(key, name, size, text);
    return status;
}

} // namespace

bool ReadSchemeLocation(WideString& path, SchemeFileShape& shape) {
    path.Clear();
    shape = ColorSchemeFile;
    HKEY key = NULL;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kHomeKey, 0, REG_OPEN_READ_ACCESS, &key) != ERROR_SUCCESS) return true;

    bool named = true;
    LONG status = QueryText(key, TEXT("ColorScheme"), path);
    // A value too long to take still holds text: "Scheme" is not asked.
    if (path.GetLength() != 0 || status == ERROR_MORE_DATA) {
        named = status == ERROR_SUCCESS;
    } else {
        status = QueryText(key, TEXT("Scheme"), path);
        named = status == ERROR_SUCCESS;
        shape = HomeScreenFile;
    }
    RegCloseKey(key);
    return named;
}
