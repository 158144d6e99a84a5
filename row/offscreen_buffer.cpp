// The off-screen buffer and bitmap drawing.
#include "row/offscreen_buffer.h"

#include "contract/ce_compat.h"

OffscreenBuffer::OffscreenBuffer(HDC target)
    : TargetDC(target), MemoryDC(nullptr), ScreenBitmap(nullptr), PreviousBitmap(nullptr) {
    if (!target) return;
    MemoryDC = CreateCompatibleDC(target);
    int width = GetDeviceCaps(target, HORZRES);
    int height = GetDeviceCaps(target, VERTRES);
    ScreenBitmap = CreateCompatibleBitmap(target, width, height);
    if (MemoryDC && ScreenBitmap) PreviousBitmap = SelectObject(MemoryDC, ScreenBitmap);
    if (!PreviousBitmap) {
        // Without its bitmap the buffer could only show garbage: keep
        // nothing, so that the paint leaves the target as it is.
        if (ScreenBitmap) {
            DeleteObject(ScreenBitmap);
            ScreenBitmap = NULL;
        }
        if (MemoryDC) {
            DeleteDC(MemoryDC);
            MemoryDC = NULL;
        }
        return;
    }
    BitBlt(MemoryDC, 0, 0, width, height, target, 0, 0, SRCCOPY);
}

OffscreenBuffer::~OffscreenBuffer() {
    if (!MemoryDC) return;
    SelectObject(MemoryDC, PreviousBitmap);
    DeleteObject(ScreenBitmap);
    DeleteDC(MemoryDC);
}

HDC OffscreenBuffer::GetMemoryDC() { return MemoryDC; }

int OffscreenBuffer::CopyToTarget() {
    if (!MemoryDC) return 0;
    int width = GetDeviceCaps(TargetDC, HORZRES);
    int height = GetDeviceCaps(TargetDC, VERTRES);
    BitBlt(TargetDC, 0, 0, width, height, MemoryDC, 0, 0, SRCCOPY);
    return 0;
}

int OffscreenBuffer::DrawBitmap(HDC dc, HBITMAP bitmap, int x, int y, const COLORREF* transparentColor) {
    if (!dc || !bitmap) return 87;
    HDC source = CreateCompatibleDC(dc);
    if (!source) return -1;
    BITMAP info = {};
    GetObjectW(bitmap, sizeof(info), &info);
    HGDIOBJ replaced = SelectObject(source, bitmap);
    if (!replaced) {
        // Not a bitmap, or one selected into another device context: the
        // working device context would only show its own empty picture.
        DeleteDC(source);
        return 87;
    }
    if (!transparentColor) {
        BitBlt(dc, x, y, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
    } else {
        TransparentImage(dc, x, y, info.bmWidth, info.bmHeight, source, 0, 0, info.bmWidth, info.bmHeight,
                         *transparentColor);
    }
    SelectObject(source, replaced);
    DeleteDC(source);
    return 0;
}

int OffscreenBuffer::DrawBitmap(HBITMAP bitmap, int x, int y, const COLORREF* transparentColor) {
    return DrawBitmap(MemoryDC, bitmap, x, y, transparentColor);
}
