// A screen-sized memory device context for one paint, and the drawing
// operations of the row.
//
// The buffer starts as a copy of the target's picture; the painter draws into
// GetMemoryDC() in the target's own coordinates, and CopyToTarget() puts the
// whole screen-sized picture back in one transfer. A buffer made on a null
// target, or one whose memory device context or bitmap could not be made,
// holds only null handles: it draws nothing and transfers nothing.
//
// Each drawing operation comes in two forms: one that draws into the device
// context it is given and uses nothing of the buffer, and a member form that
// draws into the buffer's memory device context.
#pragma once

#include <windows.h>

enum GradientDirection {
    GradientTopToBottom = 0,
    GradientLeftToRight = 1,
    GradientTopLeftToBottomRight = 2,
    GradientTopRightToBottomLeft = 3,
};

class OffscreenBuffer {
public:
    explicit OffscreenBuffer(HDC target);
    virtual ~OffscreenBuffer();

    OffscreenBuffer(const OffscreenBuffer&) = delete;
    OffscreenBuffer& operator=(const OffscreenBuffer&) = delete;

    HDC GetMemoryDC();
    // Copies the whole screen-sized buffer back to the target. Answers 0.
    int CopyToTarget();

    // Draws the bitmap with its top-left corner at (x, y), opaquely, or,
    // with a transparent colour, leaving the destination alone where the
    // bitmap has that colour. 0 when drawn; 87 for a null device context or
    // bitmap, or a bitmap that cannot be selected for reading; -1 when the
    // working device context cannot be made.
    static int DrawBitmap(HDC dc, HBITMAP bitmap, int x, int y, const COLORREF* transparentColor);
    int DrawBitmap(HBITMAP bitmap, int x, int y, const COLORREF* transparentColor);

    // Fills the rectangle with lines whose colour runs from start towards
    // end (end itself is never drawn), in a GradientDirection. 0, or 87 for
    // a null device context; an unknown direction draws nothing.
    static int FillGradient(HDC dc, const RECT* rect, COLORREF start, COLORREF end, int direction);
    int FillGradient(const RECT* rect, COLORREF start, COLORREF end, int direction);

    // One-pixel frame: an outer ring with cut corners, an inner top-left and
    // an inner bottom-right edge. Answers 0.
    int DrawBevelFrame(const RECT* rect, COLORREF outer, COLORREF innerTopLeft, COLORREF innerBottomRight);

    // Draws the text with DrawTextW(format), shortened with "..." until it
    // is narrower than the rectangle, which DrawTextW gets as it is (with
    // DT_CALCRECT it receives the text's rectangle). Answers DrawTextW's
    // result; 87 for a null device context; 0 for a null or empty text,
    // without looking at the rectangle; 87 for a null rectangle; -1 when the
    // working copy cannot be allocated.
    static int DrawTextEllipsis(HDC dc, LPCWSTR text, RECT* rect, UINT format);
    int DrawTextEllipsis(LPCWSTR text, RECT* rect, UINT format);

private:
    HDC TargetDC;
    HDC MemoryDC;
    HBITMAP ScreenBitmap;
    HGDIOBJ PreviousBitmap;
};
