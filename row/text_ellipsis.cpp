// Text shortened with three dots until it fits its rectangle.
#include "row/offscreen_buffer.h"

#include <new>

namespace {

LONG TextWidth(HDC dc, LPCWSTR text, int length) {
    SIZE extent = {0, 0};
    GetTextExtentExPointW(dc, text, length, 0, NULL, NULL, &extent);
    return extent.cx;
}

} // namespace

// The caller's rectangle goes to DrawTextW as it is, so that DT_CALCRECT
// gives the caller the rectangle of the text drawn.
int OffscreenBuffer::DrawTextEllipsis(HDC dc, LPCWSTR text, RECT* rect, UINT format) {
    if (!dc) return 87;
    if (!text || text[0] == 0) return 0;
    if (!rect) return 87;
    const int length = static_cast<int>(wcslen(text));
    WCHAR* buffer = new (std::nothrow) WCHAR[length + 1];
    if (!buffer) return -1;
    const LONG available = rect->right - rect->left;
    int result;
    if (TextWidth(dc, text, length) <= available) {
        result = DrawTextW(dc, text, length, rect, format);
    } else {
        memcpy(buffer, text, (length + 1) * sizeof(WCHAR));
        int shortened = length;
        for (int kept = length - 3; kept >= 0; --kept) {
            buffer[kept] = TEXT('.');
            buffer[kept + 1] = TEXT('.');
            buffer[kept + 2] = TEXT('.');
            buffer[kept + 3] = 0;
            shortened = kept + 3;
            if (TextWidth(dc, buffer, shortened) < available) break;
        }
        result = DrawTextW(dc, buffer, shortened, rect, format);
    }
    delete[] buffer;
    return result;
}

int OffscreenBuffer::DrawTextEllipsis(LPCWSTR text, RECT* rect, UINT format) {
    return DrawTextEllipsis(MemoryDC, text, rect, format);
}
