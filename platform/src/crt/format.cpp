// The wide formatter: _vsnwprintf and _snwprintf with the device run-time
// library's directives, where %s takes a wide text and the reals are
// written as real_text.h says.
#include "crt.h"
#include "crt/real_text.h"
#include "utf/conversion.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>

namespace {

// Where the output goes: at most capacity units are stored, every unit is
// counted.
class Sink {
public:
    Sink(WCHAR* buffer, size_t capacity) : buffer_(buffer), capacity_(capacity) {}

    void Put(WCHAR unit) {
        // With capacity 0 the buffer is not touched, so it may be null.
        if (length_ < capacity_) buffer_[length_] = unit;
        ++length_;
    }

    void Repeat(WCHAR unit, size_t count) {
        // The loop ends at the capacity while the length grows by the full count, so a huge width
        // costs no more than the buffer's size.
        for (size_t i = length_; i < capacity_ && i < length_ + count; ++i) buffer_[i] = unit;
        length_ += count;
    }

    void Write(const WCHAR* units, size_t count) {
        for (size_t i = 0; i < count && length_ + i < capacity_; ++i) buffer_[length_ + i] = units[i];
        length_ += count;
    }

    // Terminates when there is room left and answers the length, or -1 when
    // the output was longer than the capacity.
    int Finish() {
        // An exact fit is a success without a terminator: with capacity 3, "abc" returns 3 and no
        // zero is stored, while "abcd" stores "abc" and returns -1.
        if (length_ > capacity_ || length_ > static_cast<size_t>(INT_MAX)) return -1;
        if (length_ < capacity_) buffer_[length_] = 0;
        return static_cast<int>(length_);
    }

private:
    WCHAR* buffer_;
    size_t capacity_;
    // Units produced so far, stored or not; it may exceed capacity_, which is how Finish detects
    // truncation.
    size_t length_ = 0;
};

// The argument list, walked once.
struct Args {
    // Wrapped in a struct because va_list is an array type on some platforms; a reference to Args
    // lets each helper continue where the last one stopped.
    va_list list;
};

// Default, Long32 and Wide read the same int for integers; they differ only in choosing narrow or
// wide text for C and S.
enum class Size { Default, Short, Long32, Long64, Pointer, Wide };

struct Directive {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alternate = false;
    bool zero = false;
    size_t width = 0;
    int precision = -1; // none
    Size size = Size::Default;
    WCHAR type = 0;
};

const WCHAR kNull[] = u"(null)";

// Gives 0 when no digit is present. Above 214748363 the next digit turns the value into INT_MAX,
// where it stays, so long digit runs cannot overflow.
int ReadCount(const WCHAR*& p) {
    int value = 0;
    for (; *p >= u'0' && *p <= u'9'; ++p) value = value > (INT_MAX - 9) / 10 ? INT_MAX : value * 10 + (*p - u'0');
    return value;
}

// Reads flags, width, precision and size after the '%'; stops at the type.
Directive ReadDirective(const WCHAR*& p, Args& args) {
    Directive d;
    // Flags may repeat and come in any order. In "%08d" the 0 is taken here as a flag, which
    // leaves 8 as the width.
    for (;; ++p) {
        if (*p == u'-')
            d.left = true;
        else if (*p == u'+')
            d.plus = true;
        else if (*p == u' ')
            d.space = true;
        else if (*p == u'#')
            d.alternate = true;
        else if (*p == u'0')
            d.zero = true;
        else
            break;
    }
    if (*p == u'*') {
        ++p;
        // Arguments are taken in the order width, precision, value; changing it would misread the
        // list.
        int width = va_arg(args.list, int);
        if (width < 0) d.left = true;
        // Negating as unsigned also covers INT_MIN, whose magnitude does not fit an int.
        d.width = width < 0 ? 0u - static_cast<unsigned>(width) : static_cast<unsigned>(width);
    } else {
        d.width = static_cast<size_t>(ReadCount(p));
    }
    if (*p == u'.') {
        ++p;
        if (*p == u'*') {
            ++p;
            int precision = va_arg(args.list, int);
            d.precision = precision < 0 ? -1 : precision;
        } else {
            // A point without digits means precision 0, which differs from having no precision.
            d.precision = ReadCount(p);
        }
    }
    if (*p == u'h') {
        d.size = Size::Short;
        ++p;
    } else if (*p == u'l') {
        d.size = p[1] == u'l' ? Size::Long64 : Size::Long32;
        p += d.size == Size::Long64 ? 2 : 1;
    } else if (*p == u'I') {
        // Each test looks ahead only when the unit before it matched, so the reads stop at the
        // terminator.
        if (p[1] == u'6' && p[2] == u'4')
            d.size = Size::Long64, p += 3;
        else if (p[1] == u'3' && p[2] == u'2')
            d.size = Size::Long32, p += 3;
        else
            d.size = Size::Pointer, ++p;
    } else if (*p == u'w') {
        d.size = Size::Wide;
        ++p;
    }
    // The position stays on the type, which may be the terminating zero; the caller's loop steps
    // past it.
    d.type = *p;
    return d;
}

// Pads text to the width: spaces before it, zeros before it under the 0
// flag, spaces after it under the - flag.
void EmitText(Sink& out, const Directive& d, const WCHAR* units, size_t count) {
    size_t padding = d.width > count ? d.width - count : 0;
    if (!d.left) out.Repeat(d.zero ? u'0' : u' ', padding);
    out.Write(units, count);
    if (d.left) out.Repeat(u' ', padding);
}

// Writes spaces, sign or 0x, zeros, then digits. For 42, "%+08d" has a body of 3 and 5 zeros of
// padding: "+0000042"; "%8.3d" gives five spaces and "042".
void EmitInteger(Sink& out, const Directive& d, std::uint64_t magnitude, bool negative, unsigned radix, bool upper) {
    // The longest case, 64 bits in octal, needs 22 digits.
    WCHAR digits[24];
    size_t count = 0;
    // Digits are collected lowest first and written backwards at the end; zero collects none and
    // relies on the minimum below.
    for (std::uint64_t m = magnitude; m; m /= radix) {
        unsigned digit = static_cast<unsigned>(m % radix);
        digits[count++] = static_cast<WCHAR>(digit < 10 ? u'0' + digit : (upper ? u'A' : u'a') + digit - 10);
    }
    // Precision is the least number of digits; 1 unless given, so a zero
    // value with precision 0 shows no digit at all.
    size_t minimum = d.precision < 0 ? 1 : static_cast<size_t>(d.precision);
    // With "%#o", 8 has the digits "10" and becomes "010"; 0 already gets its single zero from the
    // minimum of 1.
    if (d.alternate && radix == 8 && minimum <= count) minimum = count + 1; // a leading 0

    // Two units are enough because a sign comes only with radix 10: the unsigned and pointer
    // callers clear plus and space.
    WCHAR prefix[2];
    size_t prefixCount = 0;
    if (negative)
        prefix[prefixCount++] = u'-';
    else if (d.plus)
        prefix[prefixCount++] = u'+';
    else if (d.space)
        prefix[prefixCount++] = u' ';
    if (d.alternate && radix == 16 && magnitude) {
        prefix[prefixCount++] = u'0';
        prefix[prefixCount++] = upper ? u'X' : u'x';
    }

    size_t zeros = minimum > count ? minimum - count : 0;
    size_t body = prefixCount + zeros + count;
    size_t padding = d.width > body ? d.width - body : 0;
    // A given precision or the - flag cancels the 0 flag.
    bool zeroPad = d.zero && !d.left && d.precision < 0;
    if (!d.left && !zeroPad) out.Repeat(u' ', padding);
    out.Write(prefix, prefixCount);
    // Zeros go behind the prefix: "%#06x" of 255 gives "0x00ff".
    if (zeroPad) out.Repeat(u'0', padding);
    out.Repeat(u'0', zeros);
    while (count) out.Put(digits[--count]);
    if (d.left) out.Repeat(u' ', padding);
}

void EmitSigned(Sink& out, const Directive& d, Args& args) {
    std::int64_t value;
    switch (d.size) {
    // A short arrives promoted to int and is cut back here, so "%hd" of 65535 prints -1.
    case Size::Short: value = static_cast<short>(va_arg(args.list, int)); break;
    case Size::Long64: value = va_arg(args.list, long long); break;
    case Size::Pointer: value = va_arg(args.list, std::intptr_t); break;
    default: value = va_arg(args.list, int); break;
    }
    // Subtracting as unsigned gives the right magnitude for the lowest 64-bit value too.
    std::uint64_t magnitude = value < 0 ? 0u - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    EmitInteger(out, d, magnitude, value < 0, 10, false);
}

void EmitUnsigned(Sink& out, const Directive& d, Args& args, unsigned radix, bool upper) {
    std::uint64_t value;
    switch (d.size) {
    case Size::Short: value = static_cast<unsigned short>(va_arg(args.list, unsigned)); break;
    case Size::Long64: value = va_arg(args.list, unsigned long long); break;
    case Size::Pointer: value = va_arg(args.list, std::uintptr_t); break;
    default: value = va_arg(args.list, unsigned); break;
    }
    Directive unsignedDirective = d;
    unsignedDirective.plus = unsignedDirective.space = false;
    EmitInteger(out, unsignedDirective, value, false, radix, upper);
}

void EmitPointer(Sink& out, const Directive& d, Args& args) {
    Directive pointer = d;
    pointer.plus = pointer.space = pointer.alternate = false;
    // Two digits per byte, so a null pointer prints as all zeros; setting a precision also cancels
    // the 0 flag.
    pointer.precision = static_cast<int>(2 * sizeof(void*));
    EmitInteger(out, pointer, reinterpret_cast<std::uintptr_t>(va_arg(args.list, void*)), false, 16, true);
}

void EmitChar(Sink& out, const Directive& d, Args& args, bool narrow) {
    int value = va_arg(args.list, int);
    WCHAR unit;
    if (narrow) {
        // A byte of the ANSI code page (UTF-8) stands alone only below 0x80.
        unsigned char byte = static_cast<unsigned char>(value);
        unit = byte < 0x80 ? byte : 0xFFFD;
    } else {
        unit = static_cast<WCHAR>(value);
    }
    // The count is fixed at 1, so a zero character is written and counted; precision has no
    // effect.
    EmitText(out, d, &unit, 1);
}

// A wide text, at most precision units of it; null prints as "(null)".
void EmitWideText(Sink& out, const Directive& d, const WCHAR* text) {
    if (!text) text = kNull;
    // The precision is tested before the unit is read, so a text of at least that many units needs
    // no terminator.
    size_t count = 0;
    while ((d.precision < 0 || count < static_cast<size_t>(d.precision)) && text[count]) ++count;
    EmitText(out, d, text, count);
}

// A narrow text is in the ANSI code page; precision counts its bytes.
void EmitNarrowText(Sink& out, const Directive& d, const char* text) {
    if (!text) {
        EmitWideText(out, d, nullptr);
        return;
    }
    // A precision that cuts a UTF-8 sequence leaves U+FFFD in the output. The width is applied
    // after conversion, in UTF-16 units.
    size_t bytes = d.precision < 0 ? std::strlen(text) : strnlen(text, static_cast<size_t>(d.precision));
    std::u16string wide = ce::FromUtf8(std::string_view(text, bytes));
    EmitText(out, d, wide.data(), wide.size());
}

void EmitString(Sink& out, const Directive& d, Args& args, bool narrow) {
    if (narrow)
        EmitNarrowText(out, d, va_arg(args.list, const char*));
    else
        EmitWideText(out, d, va_arg(args.list, const WCHAR*));
}

// A real: its sign (or the + and space flags), zeros after the sign under
// the 0 flag, spaces around it otherwise.
void EmitReal(Sink& out, const Directive& d, Args& args) {
    // Takes a double whatever the size letter, since float is promoted; a missing precision goes
    // on as -1.
    const ce::crt::RealText text =
        ce::crt::FormatReal(va_arg(args.list, double), static_cast<char>(d.type), d.precision, d.alternate);
    WCHAR sign = text.negative ? u'-' : d.plus ? u'+' : d.space ? u' ' : 0;
    const size_t body = text.body.size() + (sign ? 1 : 0);
    const size_t padding = d.width > body ? d.width - body : 0;
    // Unlike for integers, a precision keeps the 0 flag: "%08.2f" of -3.14159 gives "-0003.14".
    const bool zeroPad = d.zero && !d.left;
    if (!d.left && !zeroPad) out.Repeat(u' ', padding);
    if (sign) out.Put(sign);
    if (zeroPad) out.Repeat(u'0', padding);
    for (char c : text.body) out.Put(static_cast<WCHAR>(c));
    if (d.left) out.Repeat(u' ', padding);
}

void EmitDirective(Sink& out, const Directive& d, Args& args) {
    bool narrowSize = d.size == Size::Short;
    // Lower-case c and s are wide unless h is given; C and S are narrow unless l or w is given.
    bool wideSize = d.size == Size::Long32 || d.size == Size::Wide;
    switch (d.type) {
    case u'd':
    case u'i': EmitSigned(out, d, args); break;
    case u'u': EmitUnsigned(out, d, args, 10, false); break;
    case u'o': EmitUnsigned(out, d, args, 8, false); break;
    case u'x': EmitUnsigned(out, d, args, 16, false); break;
    case u'X': EmitUnsigned(out, d, args, 16, true); break;
    case u'p': EmitPointer(out, d, args); break;
    case u'e':
    case u'E':
    case u'f':
    case u'g':
    case u'G': EmitReal(out, d, args); break;
    case u'c': EmitChar(out, d, args, narrowSize); break;
    case u'C': EmitChar(out, d, args, !wideSize); break;
    case u's': EmitString(out, d, args, narrowSize); break;
    case u'S': EmitString(out, d, args, !wideSize); break;
    // Takes no value argument and ignores the width, though a * before it has already used up its
    // own.
    default: out.Put(d.type); break; // %% and unknown types stand for themselves
    }
}

} // namespace

int _vsnwprintf(WCHAR* buffer, size_t count, const WCHAR* format, va_list list) {
    if (!format || (!buffer && count > 0)) {
        errno = EINVAL;
        return -1;
    }
    Sink out(buffer, count);
    Args args;
    // Works on a copy, so the caller's list is not advanced.
    va_copy(args.list, list);
    for (const WCHAR* p = format; *p; ++p) {
        if (*p != u'%') {
            out.Put(*p);
            continue;
        }
        ++p;
        Directive d = ReadDirective(p, args);
        // Leaving here matters: p is on the terminator, and the loop's step would carry it past
        // the end.
        if (!d.type) break; // a format that ends inside a directive
        EmitDirective(out, d, args);
    }
    va_end(args.list);
    return out.Finish();
}

int _snwprintf(WCHAR* buffer, size_t count, const WCHAR* format, ...) {
    va_list list;
    va_start(list, format);
    int result = _vsnwprintf(buffer, count, format, list);
    va_end(list);
    return result;
}
