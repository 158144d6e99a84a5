// Painting helpers of the user interface: screen DC, rectangles, text.
#pragma once

#include "../windef.h"

// ---------------------------------------------------------------------------
// The screen's device context

// Every window draws on the one screen, so any window (or NULL) answers a
// new DC on the screen, with its origin at the screen's top left.
EXTERN_C HDC WINAPI GetDC(HWND hwnd);
// Answers 1 when the DC came from GetDC, else 0.
EXTERN_C int WINAPI ReleaseDC(HWND hwnd, HDC hdc);

// ---------------------------------------------------------------------------
// Filling rectangles

// Fills left..right-1, top..bottom-1 with the brush; the DC's pen, brush and
// raster mode play no part.
EXTERN_C int WINAPI FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
// A one-pixel frame just inside the rectangle, in the brush.
EXTERN_C int WINAPI FrameRect(HDC hdc, const RECT* rect, HBRUSH brush);

// ---------------------------------------------------------------------------
// Text

#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_INTERNAL 0x00001000
#define DT_EDITCONTROL 0x00002000
#define DT_PATH_ELLIPSIS 0x00004000
#define DT_END_ELLIPSIS 0x00008000
#define DT_MODIFYSTRING 0x00010000
#define DT_RTLREADING 0x00020000
#define DT_WORD_ELLIPSIS 0x00040000
#define DT_NOFULLWIDTHCHARBREAK 0x00080000
#define DT_HIDEPREFIX 0x00100000
#define DT_PREFIXONLY 0x00200000

// count -1: the text is null-terminated. Answers the height of the text, or,
// with DT_VCENTER or DT_BOTTOM, the distance from rect->top to the bottom of
// the text; 0 on failure. With DT_CALCRECT nothing is drawn and rect's right
// and bottom are set to the text's extent. A line end at the end of the text
// starts no line; without DT_CALCRECT or DT_NOCLIP the lines end with the
// first one that starts below the rectangle. An empty text is one line high.
EXTERN_C int WINAPI DrawTextW(HDC hdc, LPCWSTR text, int count, LPRECT rect, UINT format);

// ---------------------------------------------------------------------------
// Rectangles

EXTERN_C BOOL WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom);
EXTERN_C BOOL WINAPI SetRectEmpty(LPRECT rect);
EXTERN_C BOOL WINAPI CopyRect(LPRECT dest, const RECT* src);
EXTERN_C BOOL WINAPI InflateRect(LPRECT rect, int dx, int dy);
EXTERN_C BOOL WINAPI OffsetRect(LPRECT rect, int dx, int dy);
// An empty intersection sets dest to (0, 0, 0, 0) and answers FALSE.
EXTERN_C BOOL WINAPI IntersectRect(LPRECT dest, const RECT* a, const RECT* b);
EXTERN_C BOOL WINAPI UnionRect(LPRECT dest, const RECT* a, const RECT* b);
EXTERN_C BOOL WINAPI IsRectEmpty(const RECT* rect);
EXTERN_C BOOL WINAPI EqualRect(const RECT* a, const RECT* b);
EXTERN_C BOOL WINAPI PtInRect(const RECT* rect, POINT point);
