// GDI: devices, objects, drawing, text.
//
// One raster device (the screen, 32 bits a pixel) and memory device contexts
// drawing into bitmaps. Coordinates are device pixels: there are no mapping
// modes, as on the device.
#pragma once

#include "windef.h"

// ---------------------------------------------------------------------------
// Errors and special values

#define CLR_INVALID 0xFFFFFFFF
#define GDI_ERROR 0xFFFFFFFFL
#define HGDI_ERROR (HGDIOBJ((std::uint32_t)0xFFFFFFFF))

// ---------------------------------------------------------------------------
// Object types (GetObjectType, GetCurrentObject)

#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_METADC 4
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_METAFILE 9
#define OBJ_MEMDC 10
#define OBJ_EXTPEN 11
#define OBJ_ENHMETADC 12
#define OBJ_ENHMETAFILE 13

// ---------------------------------------------------------------------------
// Stock objects (GetStockObject)

#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17

// ---------------------------------------------------------------------------
// Device capabilities (GetDeviceCaps)

#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMMARKERS 20
#define NUMFONTS 22
#define NUMCOLORS 24
#define PDEVICESIZE 26
#define CURVECAPS 28
#define LINECAPS 30
#define POLYGONALCAPS 32
#define TEXTCAPS 34
#define CLIPCAPS 36
#define RASTERCAPS 38
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108

// TECHNOLOGY values
#define DT_PLOTTER 0
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2

// RASTERCAPS bits
#define RC_BITBLT 0x0001
#define RC_BANDING 0x0002
#define RC_SCALING 0x0004
#define RC_BITMAP64 0x0008
#define RC_DI_BITMAP 0x0080
#define RC_PALETTE 0x0100
#define RC_DIBTODEV 0x0200
#define RC_STRETCHBLT 0x0800
#define RC_FLOODFILL 0x1000
#define RC_STRETCHDIB 0x2000

// ---------------------------------------------------------------------------
// Modes

// SetBkMode
#define TRANSPARENT 1
#define OPAQUE 2

// SetPolyFillMode
#define ALTERNATE 1
#define WINDING 2

// SetROP2
#define R2_BLACK 1
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16

// Ternary raster operations (BitBlt, StretchBlt, PatBlt)
#define SRCCOPY 0x00CC0020
#define SRCPAINT 0x00EE0086
#define SRCAND 0x008800C6
#define SRCINVERT 0x00660046
#define SRCERASE 0x00440328
#define NOTSRCCOPY 0x00330008
#define NOTSRCERASE 0x001100A6
#define MERGECOPY 0x00C000CA
#define MERGEPAINT 0x00BB0226
#define PATCOPY 0x00F00021
#define PATPAINT 0x00FB0A09
#define PATINVERT 0x005A0049
#define DSTINVERT 0x00550009
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062

// SetStretchBltMode: how pixels merge when a blit shrinks
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#define STRETCH_ANDSCANS BLACKONWHITE
#define STRETCH_ORSCANS WHITEONBLACK
#define STRETCH_DELETESCANS COLORONCOLOR
#define STRETCH_HALFTONE HALFTONE

// Region complexity (SelectClipRgn, GetClipBox, SelectObject of a region)
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_ERROR ERROR

// ---------------------------------------------------------------------------
// Pens and brushes

#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
#define PS_STYLE_MASK 0x0000000F

#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
#define BS_DIBPATTERN 5
#define BS_DIBPATTERNPT 6

typedef struct tagLOGPEN {
    UINT lopnStyle;
    POINT lopnWidth; // only x counts
    COLORREF lopnColor;
} LOGPEN, *PLOGPEN, *LPLOGPEN;

typedef struct tagLOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;
} LOGBRUSH, *PLOGBRUSH, *LPLOGBRUSH;

// ---------------------------------------------------------------------------
// Bitmaps

#define BI_RGB 0L
#define BI_RLE8 1L
#define BI_RLE4 2L
#define BI_BITFIELDS 3L

#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1

typedef struct tagBITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
} BITMAP, *PBITMAP, *LPBITMAP;

typedef struct tagRGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD, *LPRGBQUAD;

typedef struct tagBITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight; // negative: rows stored top row first
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER, *PBITMAPINFOHEADER, *LPBITMAPINFOHEADER;

typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
} BITMAPINFO, *PBITMAPINFO, *LPBITMAPINFO;

#pragma pack(push, 2)
typedef struct tagBITMAPFILEHEADER {
    WORD bfType; // "BM"
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
} BITMAPFILEHEADER, *PBITMAPFILEHEADER, *LPBITMAPFILEHEADER;
#pragma pack(pop)

typedef struct tagDIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
} DIBSECTION, *PDIBSECTION, *LPDIBSECTION;

static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER is 40 bytes");
static_assert(sizeof(BITMAPFILEHEADER) == 14, "BITMAPFILEHEADER is 14 bytes");
static_assert(sizeof(RGBQUAD) == 4, "RGBQUAD is 4 bytes");

// ---------------------------------------------------------------------------
// Fonts

#define LF_FACESIZE 32

#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_EXTRALIGHT 200
#define FW_ULTRALIGHT FW_EXTRALIGHT
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_REGULAR FW_NORMAL
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_DEMIBOLD FW_SEMIBOLD
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_ULTRABOLD FW_EXTRABOLD
#define FW_HEAVY 900
#define FW_BLACK FW_HEAVY

#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define SHIFTJIS_CHARSET 128
#define HANGUL_CHARSET 129
#define GB2312_CHARSET 134
#define CHINESEBIG5_CHARSET 136
#define OEM_CHARSET 255
#define JOHAB_CHARSET 130
#define HEBREW_CHARSET 177
#define ARABIC_CHARSET 178
#define GREEK_CHARSET 161
#define TURKISH_CHARSET 162
#define VIETNAMESE_CHARSET 163
#define THAI_CHARSET 222
#define EASTEUROPE_CHARSET 238
#define RUSSIAN_CHARSET 204
#define MAC_CHARSET 77
#define BALTIC_CHARSET 186

#define OUT_DEFAULT_PRECIS 0
#define OUT_STRING_PRECIS 1
#define OUT_CHARACTER_PRECIS 2
#define OUT_STROKE_PRECIS 3
#define OUT_TT_PRECIS 4
#define OUT_DEVICE_PRECIS 5
#define OUT_RASTER_PRECIS 6
#define OUT_TT_ONLY_PRECIS 7
#define OUT_OUTLINE_PRECIS 8

#define CLIP_DEFAULT_PRECIS 0
#define CLIP_CHARACTER_PRECIS 1
#define CLIP_STROKE_PRECIS 2

#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5

#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2

#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50

// tmPitchAndFamily bits; TMPF_FIXED_PITCH set means a variable-pitch font
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04
#define TMPF_DEVICE 0x08

typedef struct tagLOGFONTW {
    LONG lfHeight; // < 0: character (em) height; > 0: cell height; 0: default
    LONG lfWidth;  // 0: the face's own proportions
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
} LOGFONTW, *PLOGFONTW, *LPLOGFONTW;
typedef LOGFONTW LOGFONT;
typedef LPLOGFONTW LPLOGFONT;

typedef struct tagTEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
} TEXTMETRICW, *PTEXTMETRICW, *LPTEXTMETRICW;
typedef TEXTMETRICW TEXTMETRIC;
typedef LPTEXTMETRICW LPTEXTMETRIC;

static_assert(sizeof(LOGFONTW) == 92, "LOGFONTW is 92 bytes");
static_assert(sizeof(TEXTMETRICW) == 60, "TEXTMETRICW is 60 bytes");

// ExtTextOutW options
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

// ---------------------------------------------------------------------------
// Device contexts

EXTERN_C HDC WINAPI CreateCompatibleDC(HDC hdc);
EXTERN_C BOOL WINAPI DeleteDC(HDC hdc);
EXTERN_C int WINAPI GetDeviceCaps(HDC hdc, int index);

// ---------------------------------------------------------------------------
// Objects

EXTERN_C HGDIOBJ WINAPI GetStockObject(int object);
// Answers the object replaced; for a region, its complexity (NULLREGION,
// SIMPLEREGION) as a handle value; NULL on failure.
EXTERN_C HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ object);
// An object still selected into a DC is destroyed once it is deselected.
// Stock objects are never destroyed.
EXTERN_C BOOL WINAPI DeleteObject(HGDIOBJ object);
// Without a buffer: the size of the object's record. Bitmaps: a BITMAP, or a
// DIBSECTION for a DIB section when the buffer holds one; pens: LOGPEN;
// brushes: LOGBRUSH; fonts: LOGFONTW.
EXTERN_C int WINAPI GetObjectW(HGDIOBJ object, int count, LPVOID buffer);
EXTERN_C DWORD WINAPI GetObjectType(HGDIOBJ object);
EXTERN_C HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type);

EXTERN_C HPEN WINAPI CreatePen(int style, int width, COLORREF colour);
EXTERN_C HPEN WINAPI CreatePenIndirect(const LOGPEN* pen);
EXTERN_C HBRUSH WINAPI CreateSolidBrush(COLORREF colour);
EXTERN_C HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* brush);

EXTERN_C HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
// Of a memory DC: the format of the bitmap selected into it (monochrome for
// a fresh memory DC); of the screen DC: 32 bits a pixel.
EXTERN_C HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int width, int height);
// 32-bit BI_RGB sections, top-down (biHeight < 0) or bottom-up; *bits
// receives the pixels, the DWORD 0x00RRGGBB each.
EXTERN_C HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                                         DWORD offset);

EXTERN_C HFONT WINAPI CreateFontIndirectW(const LOGFONTW* font);

// Font files added by a process for its own use (AddFontResourceExW).
#define FR_PRIVATE 0x10
#define FR_NOT_ENUM 0x20
// Adds the faces of a font file (a path); answers how many, or 0 when the
// file holds none or reserved is not null. The faces are found by their
// family name before the system's fonts.
EXTERN_C int WINAPI AddFontResourceExW(LPCWSTR name, DWORD flags, PVOID reserved);
// Undoes one AddFontResourceExW of the file with the same flags; FALSE when
// there is none.
EXTERN_C BOOL WINAPI RemoveFontResourceExW(LPCWSTR name, DWORD flags, PVOID reserved);
EXTERN_C HFONT WINAPI CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCWSTR face);

// Rectangular regions, for clipping.
EXTERN_C HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom);
EXTERN_C HRGN WINAPI CreateRectRgnIndirect(const RECT* rect);
// A copy of the region becomes the clip area; NULL removes clipping.
EXTERN_C int WINAPI SelectClipRgn(HDC hdc, HRGN region);
EXTERN_C int WINAPI GetClipBox(HDC hdc, LPRECT rect);

// ---------------------------------------------------------------------------
// Attributes

EXTERN_C int WINAPI SetBkMode(HDC hdc, int mode);
EXTERN_C int WINAPI GetBkMode(HDC hdc);
EXTERN_C COLORREF WINAPI SetBkColor(HDC hdc, COLORREF colour);
EXTERN_C COLORREF WINAPI GetBkColor(HDC hdc);
EXTERN_C COLORREF WINAPI SetTextColor(HDC hdc, COLORREF colour);
EXTERN_C COLORREF WINAPI GetTextColor(HDC hdc);
EXTERN_C int WINAPI SetPolyFillMode(HDC hdc, int mode);
EXTERN_C int WINAPI GetPolyFillMode(HDC hdc);
EXTERN_C int WINAPI SetROP2(HDC hdc, int mode);
EXTERN_C int WINAPI GetROP2(HDC hdc);
// BLACKONWHITE (the default: merged pixels are ANDed), WHITEONBLACK (ORed)
// or COLORONCOLOR (one of them kept); HALFTONE is not supported.
EXTERN_C int WINAPI SetStretchBltMode(HDC hdc, int mode);
EXTERN_C int WINAPI GetStretchBltMode(HDC hdc);

// ---------------------------------------------------------------------------
// Drawing

EXTERN_C BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT previous);
EXTERN_C BOOL WINAPI GetCurrentPositionEx(HDC hdc, LPPOINT position);
// Draws from the current position up to, not including, (x, y).
EXTERN_C BOOL WINAPI LineTo(HDC hdc, int x, int y);
EXTERN_C BOOL WINAPI Polyline(HDC hdc, const POINT* points, int count);
// Filled with the brush by the poly-fill mode, outlined with the pen.
EXTERN_C BOOL WINAPI Polygon(HDC hdc, const POINT* points, int count);
EXTERN_C BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom);
EXTERN_C COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF colour);
EXTERN_C COLORREF WINAPI GetPixel(HDC hdc, int x, int y);

EXTERN_C BOOL WINAPI PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);
EXTERN_C BOOL WINAPI BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop);
// Nearest-neighbour stretching; shrinking merges pixels by the stretch mode.
EXTERN_C BOOL WINAPI StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                                int srcWidth, int srcHeight, DWORD rop);
// Copies the source rectangle at the destination's size (nearest neighbour)
// and leaves the destination alone wherever the source pixel has the
// transparent colour.
EXTERN_C BOOL WINAPI TransparentBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                                    int srcWidth, int srcHeight, UINT transparent);
// The device's name for the same operation; its source is a DC or a bitmap.
BOOL WINAPI TransparentImage(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                             int srcHeight, COLORREF transparent);
BOOL WINAPI TransparentImage(HDC dest, int x, int y, int width, int height, HBITMAP src, int srcX, int srcY,
                             int srcWidth, int srcHeight, COLORREF transparent);

// ---------------------------------------------------------------------------
// Text

EXTERN_C BOOL WINAPI GetTextMetricsW(HDC hdc, LPTEXTMETRICW metrics);
// Answers the number of characters written including the terminator, or,
// without a buffer, the length of the face name plus one.
EXTERN_C int WINAPI GetTextFaceW(HDC hdc, int count, LPWSTR face);
EXTERN_C BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, LPSIZE size);
// fit (may be null): how many characters fit in maxExtent (all of them for a
// negative maxExtent); widths (may be null): the extent of the first 1, 2,
// ... count characters. A negative count fails without a last error.
EXTERN_C BOOL WINAPI GetTextExtentExPointW(HDC hdc, LPCWSTR text, int count, int maxExtent, LPINT fit, LPINT widths,
                                           LPSIZE size);
// (x, y) is the top left of the text's cell.
EXTERN_C BOOL WINAPI ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                                 const INT* dx);
EXTERN_C BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR text, int count);
