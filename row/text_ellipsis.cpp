// Text shortened with three dots until it fits its rectangle.
#include "row/offscreen_buffer.h"

#include <new>

namespace {

LONG TextWidth(HDC dc, LPCWSTR text, int length) {
    SIZE extent = {0, 0};
    GetTextExtentExPointW(dc, text, length, 0, NULL, NULL, &extent);
    return extent.cx;
}

}  // namespace

int OffscreenBuffer::DrawTextEllipsis(HDC dc, LPCWSTR text, const RECT* rect, UINT format) {
    if (dc == NULL || rect == NULL) {
        return 87;
    }
    if (text == NULL) {
        return 0;
    }
    const int length = static_cast<int>(wcslen(text));
    if (length == 0) {
        return 0;
    }
    WCHAR* buffer = new (std::nothrow) WCHAR[length + 1];
    if (buffer == NULL) {
        return -1;
    }
    // DrawTextW may write the rectangle (DT_CALCRECT); the caller's stays.
    RECT bounds = *rect;
    const LONG available = bounds.right - bounds.left;
    int result;
    if (TextWidth(dc, text, length) <= available) {
        result = DrawTextW(dc, text, length, &bounds, format);
    } else {
        memcpy(buffer, text, (length + 1) * sizeof(WCHAR));
        int shortened = length;
        for (int kept = length - 3; kept >= 0; --kept) {
            buffer[kept] = TEXT('.');
            buffer[kept + 1] = TEXT('.');
            buffer[kept + 2] = TEXT('.');
            buffer[kept + 3] = 0;
            shortened = kept + 3;
            if (TextWidth(dc, buffer, shortened) < available) {
                break;
            }
        }
        result = DrawTextW(dc, buffer, shortened, &bounds, format);
    }
    delete[] buffer;
    return result;
}

int OffscreenBuffer::DrawTextEllipsis(LPCWSTR text, const RECT* rect, UINT format) {
    return DrawTextEllipsis(MemoryDC, text, rect, format);
}
