// The registry values that name the colour-scheme file.
#include "scheme/scheme_location.h"

#include "contract/ce_compat.h"

#include <new>

namespace {

const WCHAR kHomeKey[] = TEXT("ControlPanel\\Home");

// Offered to the first query of each value: 255 wide characters.
const DWORD kFirstQueryBytes = 510;
// The largest value that the registry holds: a second query is offered the
// size that the registry reported, up to this. A larger report is no value's,
// and no block of that size is risked on it.
const DWORD kLongestQueryBytes = 1024 * 1024;

// One query of the value into a fresh zero-filled buffer of `size` bytes,
// which holds one unit more than the query is offered: its text ends inside
// the buffer, however odd the size. size receives what the registry
// reports. text becomes the buffer's text, or empty when the query answers
// ERROR_MORE_DATA (the buffer then holds nothing defined); answers the
// query's status.
LONG QueryInto(HKEY key, const WCHAR* name, DWORD& size, WideString& text) {
    WCHAR* buffer = new (std::nothrow) WCHAR[size / 2 + 2]();
    if (!buffer) return ERROR_OUTOFMEMORY;
    DWORD type = 0;
    LONG status = RegQueryValueExW(key, name, NULL, &type, reinterpret_cast<BYTE*>(buffer), &size);
    if (status == ERROR_MORE_DATA)
        text.Clear();
    else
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
    // Holding text means a path that is not empty once read; a value that
    // reads as empty, however long, hands on to "Scheme".
    if (path.GetLength() != 0) {
        named = status == ERROR_SUCCESS;
    } else {
        status = QueryText(key, TEXT("Scheme"), path);
        named = status == ERROR_SUCCESS;
        shape = HomeScreenFile;
    }
    RegCloseKey(key);
    return named;
}
