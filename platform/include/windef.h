// Basic types of the platform, with the device's widths: 32-bit LONG, DWORD,
// ULONG, BOOL and HRESULT, 16-bit WCHAR, and 32-bit typed handles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "detail/handles.h"

#define WINAPI
#define APIENTRY
#define CALLBACK
#define STDMETHODCALLTYPE
#define STDAPICALLTYPE
#define WINAPIV

#ifdef __cplusplus
// Also makes a constant such as IID_IUnknown a declaration with external linkage; a plain const at
// namespace scope would be private to each source file and need an initialiser.
#define EXTERN_C extern "C"
#else
#define EXTERN_C extern
#endif

#define STDAPI EXTERN_C HRESULT STDAPICALLTYPE
#define STDAPI_(type) EXTERN_C type STDAPICALLTYPE
// Has no EXTERN_C, unlike STDAPI, because it heads the definitions of member functions.
#define STDMETHODIMP HRESULT STDMETHODCALLTYPE
#define STDMETHODIMP_(type) type STDMETHODCALLTYPE

#ifndef FALSE
#define FALSE 0
#endif
#ifndef TRUE
#define TRUE 1
#endif
#define CONST const
#define VOID void

#ifndef MAX_PATH
#define MAX_PATH 260
#endif

// Fixed-width types rather than long, which is 64 bits wide on some hosts.
typedef std::int32_t LONG;
typedef std::uint32_t ULONG;
typedef std::uint32_t DWORD;
// An integer, so a true answer may be any nonzero value; test against FALSE, not for equality with
// TRUE.
typedef std::int32_t BOOL;
typedef std::int32_t INT;
typedef std::uint32_t UINT;
typedef std::int16_t SHORT;
typedef std::uint16_t USHORT;
typedef std::uint16_t WORD;
typedef std::uint8_t BYTE;
typedef std::uint8_t UCHAR;
typedef std::uint8_t BOOLEAN;
typedef char CHAR;
// Not wchar_t, which is 32 bits wide on some hosts; L"" literals therefore do not fit and text
// needs u"" or TEXT.
typedef char16_t WCHAR;
typedef WCHAR TCHAR;
typedef std::int64_t LONGLONG;
typedef std::uint64_t ULONGLONG;
typedef std::int64_t LONG64;
typedef std::uint64_t DWORD64;
typedef std::int32_t LONG32;
typedef std::uint32_t DWORD32;
// Signed, so that a failure, which has the top bit set, is less than zero.
typedef std::int32_t HRESULT;
typedef float FLOAT;

// These follow the host's pointer width. Where that is 64 bits, a pointer passed through a DWORD
// loses its upper half, but one passed through DWORD_PTR or LPARAM survives.
typedef std::intptr_t INT_PTR;
typedef std::uintptr_t UINT_PTR;
typedef std::intptr_t LONG_PTR;
typedef std::uintptr_t ULONG_PTR;
typedef std::uintptr_t DWORD_PTR;
typedef ULONG_PTR SIZE_T;
typedef LONG_PTR SSIZE_T;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;

typedef void* PVOID;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef BOOL* LPBOOL;
typedef BOOL* PBOOL;
typedef BYTE* LPBYTE;
typedef BYTE* PBYTE;
typedef const BYTE* LPCBYTE;
typedef DWORD* LPDWORD;
typedef DWORD* PDWORD;
typedef LONG* LPLONG;
typedef LONG* PLONG;
typedef ULONG* PULONG;
typedef WORD* LPWORD;
typedef INT* LPINT;
typedef UINT* LPUINT;
typedef CHAR* LPSTR;
typedef const CHAR* LPCSTR;
typedef WCHAR* LPWSTR;
typedef WCHAR* PWSTR;
typedef const WCHAR* LPCWSTR;
typedef const WCHAR* PCWSTR;
typedef WCHAR* LPTSTR;
typedef const WCHAR* LPCTSTR;
typedef WCHAR* PWCHAR;

// Pastes the prefix before the argument is expanded: TEXT("a") gives u"a", but TEXT(NAME) gives
// the identifier uNAME even if NAME is a macro.
#define TEXT(quote) u##quote
#define __TEXT(quote) u##quote

typedef DWORD COLORREF;
typedef DWORD* LPCOLORREF;
typedef WORD ATOM;
typedef WORD LANGID;
typedef DWORD LCID;

// Different tags make different types, which lets overloads tell handles apart, as
// TransparentImage does with HDC and HBITMAP. HMODULE and HINSTANCE are one type.
typedef ce::Handle<ce::tag::Kernel> HANDLE;
typedef HANDLE* PHANDLE;
typedef HANDLE* LPHANDLE;
typedef ce::Handle<ce::tag::Module> HINSTANCE;
typedef HINSTANCE HMODULE;
typedef ce::Handle<ce::tag::Key> HKEY;
typedef HKEY* PHKEY;
typedef ce::Handle<ce::tag::Window> HWND;
typedef ce::Handle<ce::tag::Dc> HDC;
typedef ce::Handle<ce::tag::GdiObj> HGDIOBJ;
typedef ce::Handle<ce::tag::Bitmap> HBITMAP;
typedef ce::Handle<ce::tag::Brush> HBRUSH;
typedef ce::Handle<ce::tag::Pen> HPEN;
typedef ce::Handle<ce::tag::Font> HFONT;
typedef ce::Handle<ce::tag::Rgn> HRGN;
typedef ce::Handle<ce::tag::Palette> HPALETTE;
typedef ce::Handle<ce::tag::Icon> HICON;
typedef ce::Handle<ce::tag::Cursor> HCURSOR;
typedef ce::Handle<ce::tag::Menu> HMENU;
typedef ce::Handle<ce::tag::Rsrc> HRSRC;
typedef ce::Handle<ce::tag::Global> HGLOBAL;

// Declared without parameters, so cast it to the function's real signature before calling.
typedef std::intptr_t (*FARPROC)();
typedef std::intptr_t (*NEARPROC)();
typedef std::intptr_t (*PROC)();

// clang-format off (it takes the & after a cast's operand for a reference)
#define MAKEWORD(a, b) ((WORD)(((BYTE)((DWORD_PTR)(a)&0xff)) | ((WORD)((BYTE)((DWORD_PTR)(b)&0xff))) << 8))
// The first argument is the low half: MAKELONG(1, 2) is 0x00020001. The second is widened to DWORD
// before the shift, which keeps its top bit out of a signed int's sign.
#define MAKELONG(a, b) ((LONG)(((WORD)((DWORD_PTR)(a)&0xffff)) | ((DWORD)((WORD)((DWORD_PTR)(b)&0xffff))) << 16))
// The result is unsigned: a packed coordinate of -5 comes out as 65531 until it is cast to SHORT.
#define LOWORD(l) ((WORD)((DWORD_PTR)(l)&0xffff))
#define HIWORD(l) ((WORD)((DWORD_PTR)(l) >> 16))
#define LOBYTE(w) ((BYTE)((DWORD_PTR)(w)&0xff))
#define HIBYTE(w) ((BYTE)((DWORD_PTR)(w) >> 8))
// clang-format on

#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
// Red is the lowest byte: RGB(0x11, 0x22, 0x33) is 0x00332211 and this answers 0x11. DIB section
// pixels are 0x00RRGGBB, so red and blue must be swapped between the two.
#define GetRValue(rgb) (LOBYTE(rgb))
#define GetGValue(rgb) (LOBYTE(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) (LOBYTE((rgb) >> 16))

// GDI takes right and bottom as exclusive, so the width is right - left.
typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT, *PRECT, *LPRECT;
typedef const RECT* LPCRECT;

typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT, *PPOINT, *LPPOINT;

typedef struct tagSIZE {
    LONG cx;
    LONG cy;
} SIZE, *PSIZE, *LPSIZE;

// The halves line up with QuadPart on little-endian hosts only. HighPart carries the sign: -1 is
// LowPart 0xFFFFFFFF with HighPart -1.
typedef union _LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
} LARGE_INTEGER, *PLARGE_INTEGER;

typedef union _ULARGE_INTEGER {
    struct {
        DWORD LowPart;
        DWORD HighPart;
    } u;
    ULONGLONG QuadPart;
} ULARGE_INTEGER, *PULARGE_INTEGER;

// Counts 100-nanosecond steps. Its alignment is that of a DWORD, so copy the halves into a
// ULARGE_INTEGER for arithmetic instead of casting the pointer to a 64-bit type.
typedef struct _FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
} FILETIME, *PFILETIME, *LPFILETIME;

typedef struct _SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *PSECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

// Stops the build if a typedef above changes width, since records and packed values rely on these
// sizes.
static_assert(sizeof(LONG) == 4 && sizeof(DWORD) == 4 && sizeof(ULONG) == 4, "32-bit integers");
static_assert(sizeof(BOOL) == 4 && sizeof(HRESULT) == 4, "32-bit BOOL and HRESULT");
static_assert(sizeof(WCHAR) == 2, "16-bit wide characters");
static_assert(sizeof(RECT) == 16, "RECT is four LONGs");

#include "guiddef.h"
