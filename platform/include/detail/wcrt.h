// Wide run-time functions on 16-bit units.
//
// The host's own wcslen, wcscmp and the rest work on its 32-bit wchar_t;
// these are overloads on WCHAR (char16_t) with the device run-time library's
// behaviour, and live beside the host's ones. Integers are the device's
// widths: its long is 32 bits, so are LONG and ULONG here.
//
// A null text is taken as the empty text by every function below except
// _wcsicmp (which answers _NLSCMPERROR with errno EINVAL) and the formatter
// (which prints "(null)" for a null %s argument).
#pragma once

// The host's declarations come first, so that the standard library's own
// names (std::wcstol and the rest) stay the host's alone.
#include <cstdarg>
#include <cstdlib>
#include <cwchar>

#include "../windef.h"

#define _NLSCMPERROR 0x7FFFFFFF

// Texts
size_t wcslen(const WCHAR* text);
// -1, 0 or 1, comparing unsigned 16-bit units.
int wcscmp(const WCHAR* a, const WCHAR* b);
// The difference of the first two units that differ once A-Z are folded to
// a-z (only those, as the run-time library does in its "C" locale): ("_",
// "A") answers 0x5F - 0x61 = -2, ("abc", "abcd") answers -'d' = -100.
int _wcsicmp(const WCHAR* a, const WCHAR* b);
// An empty needle is found at the start of any haystack, the empty one too.
const WCHAR* wcsstr(const WCHAR* haystack, const WCHAR* needle);
WCHAR* wcsstr(WCHAR* haystack, const WCHAR* needle);
// The terminator counts as part of the text: wcschr(s, 0) finds it.
const WCHAR* wcschr(const WCHAR* text, WCHAR unit);
WCHAR* wcschr(WCHAR* text, WCHAR unit);
WCHAR* wcscpy(WCHAR* destination, const WCHAR* source);
// Copies at most count units and fills the rest of the count with 0 units;
// a source of count units or more leaves the destination unterminated.
WCHAR* wcsncpy(WCHAR* destination, const WCHAR* source, size_t count);

// Numbers. White space is skipped first (Unicode white space, no-break
// space included), then one sign; digits are those of every decimal script
// of the Basic Multilingual Plane (U+0663 counts as 3) and, above radix 10,
// the Latin letters. An overflow clamps and sets errno to ERANGE.
LONG _wtol(const WCHAR* text);
// radix 0 reads a "0x" prefix as 16 and a leading 0 as 8; radix 16 accepts
// "0x". Without a digit the answer is 0 and *end is the start of the text.
LONG wcstol(const WCHAR* text, WCHAR** end, int radix);
// A negative text is negated as unsigned ("-1" gives 0xFFFFFFFF); an
// overflow clamps to 0xFFFFFFFF before that negation.
ULONG wcstoul(const WCHAR* text, WCHAR** end, int radix);
// radix 2..36, lower-case letters; only radix 10 writes a minus sign, other
// radices show the value's 32 bits unsigned. Another radix writes the empty
// text and sets errno to EINVAL. The buffer needs up to 33 units.
WCHAR* _ltow(LONG value, WCHAR* buffer, int radix);

// Formatting into at most count units. The answer is the length of the whole
// output when it fits: shorter than count, it is terminated; exactly count
// units are written without terminator. A longer output writes the first
// count units and answers -1.
//
// Directives: %[flags][width][.precision][length]type.
//   flags  - + space # 0 (0 pads texts with zeros too); width and precision
//          are digits or *, a negative * width meaning -.
//   length h (16-bit), l (32-bit, the device's long), ll and I64 (64-bit),
//          I32, I (pointer-sized), w (wide, for c and s).
//   types  d i u o x X; c (a wide unit; hc and C a narrow byte); s (a wide
//          text; hs and S a narrow text in the ANSI code page; ls and ws a
//          wide one); p (pointer, upper-case hex, 2 digits a byte); %%.
// Any other type character is written as it stands and takes no argument;
// floating-point types are not supported. A null format, or a null buffer
// with a non-zero count, answers -1 with errno EINVAL.
int _vsnwprintf(WCHAR* buffer, size_t count, const WCHAR* format, va_list args);
int _snwprintf(WCHAR* buffer, size_t count, const WCHAR* format, ...);
