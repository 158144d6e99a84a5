// Code pages and text conversion.
//
// The ANSI code page of this platform is UTF-8, as the Linux locale's is:
// CP_ACP, CP_THREAD_ACP and CP_OEMCP all mean CP_UTF8, GetACP answers 65001,
// and every narrow text the platform reads or writes is UTF-8. A narrow text
// that the module hands over in "the system code page" is therefore decoded
// as UTF-8.
#pragma once

#include "windef.h"

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_MACCP 2
#define CP_THREAD_ACP 3
#define CP_UTF8 65001

#define MB_PRECOMPOSED 0x00000001
#define MB_COMPOSITE 0x00000002
#define MB_USEGLYPHCHARS 0x00000004
#define MB_ERR_INVALID_CHARS 0x00000008

// The ANSI code page: always CP_UTF8 here.
EXTERN_C UINT WINAPI GetACP();

// Converts narrow text in a code page to UTF-16.
//
// CodePage: CP_ACP, CP_THREAD_ACP, CP_OEMCP or CP_UTF8 (all UTF-8); any other
// gives ERROR_INVALID_PARAMETER. dwFlags: MB_ERR_INVALID_CHARS, and for the
// ANSI and OEM pages also MB_PRECOMPOSED (UTF-8 text needs no composition);
// anything else gives ERROR_INVALID_FLAGS. cbMultiByte -1 (any negative
// value) converts up to and including the terminator. With cchWideChar 0 the
// answer is the number of units needed; a buffer too small answers 0 with
// ERROR_INSUFFICIENT_BUFFER. Malformed input becomes U+FFFD per maximal
// invalid subsequence, or fails with ERROR_NO_UNICODE_TRANSLATION under
// MB_ERR_INVALID_CHARS.
EXTERN_C int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                                        LPWSTR lpWideCharStr, int cchWideChar);
