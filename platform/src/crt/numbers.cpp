// Text to integer and integer to text, with the device's 32-bit long.
#include "crt.h"

#include <cerrno>
#include <cstdint>
#include <optional>

namespace {

constexpr std::uint64_t kUnsignedMax = 0xFFFFFFFFu;

struct Parsed {
    std::uint64_t magnitude = 0; // saturated just above kUnsignedMax
    bool negative = false;
    bool valid = true;          // false for a radix outside 0 and 2..36
    const WCHAR* end = nullptr; // after the last digit, or the start when none
};

bool IsHexPrefix(const WCHAR* p) { return p[0] == u'0' && (p[1] == u'x' || p[1] == u'X'); }

// The end starts out at the beginning of the text and moves only once a digit has been taken, so "
// -" or "abc" gives magnitude 0 with the end before the skipped spaces and sign. The sign is kept
// apart from the magnitude because the two callers have different limits.
Parsed ParseInteger(const WCHAR* text, int radix) {
    Parsed result;
    result.end = text;
    if (radix < 0 || radix == 1 || radix > 36) {
        result.valid = false;
        return result;
    }
    const WCHAR* p = text;
    while (ce::crt::IsSpace(*p)) ++p;
    if (*p == u'-' || *p == u'+') result.negative = *p++ == u'-';
    // The prefix decides radix 0: "0x1F" is read as 16, "017" as 8 and "17" as 10. The octal "0"
    // is not skipped, so it counts as a digit and a lone "0" is a valid number.
    if (radix == 0) radix = IsHexPrefix(p) ? 16 : (*p == u'0' ? 8 : 10);
    // An explicit radix 16 may also carry the prefix. With "0x" and no hex digit after it, no
    // digit is found and the end falls back to the start of the text.
    if (radix == 16 && IsHexPrefix(p)) p += 2;
    const WCHAR* firstDigit = p;
    for (int digit; (digit = ce::crt::DigitValue(*p)) >= 0 && digit < radix; ++p) {
        // A magnitude of at most 0xFFFFFFFF times 36 plus 35 fits easily in 64 bits, so the step
        // that passes the limit cannot wrap. Later digits leave the value alone but are still
        // walked over, so the end lies after the whole number.
        if (result.magnitude <= kUnsignedMax)
            result.magnitude = result.magnitude * static_cast<unsigned>(radix) + static_cast<unsigned>(digit);
    }
    if (p != firstDigit) result.end = p;
    return result;
}

void StoreEnd(WCHAR** end, const WCHAR* at) {
    if (end) *end = const_cast<WCHAR*>(at);
}

// What wcstol and wcstoul share: parses text and stores where its number
// ended. Nothing for a null text, or for a radix out of range (EINVAL).
std::optional<Parsed> ParseAndStoreEnd(const WCHAR* text, WCHAR** end, int radix) {
    if (!text) {
        StoreEnd(end, text);
        return std::nullopt;
    }
    Parsed parsed = ParseInteger(text, radix);
    // Stored before the radix is checked, so a bad radix also hands back an end, the start of the
    // text.
    StoreEnd(end, parsed.end);
    if (!parsed.valid) {
        errno = EINVAL;
        return std::nullopt;
    }
    return parsed;
}

} // namespace

LONG wcstol(const WCHAR* text, WCHAR** end, int radix) {
    std::optional<Parsed> parsed = ParseAndStoreEnd(text, end, radix);
    if (!parsed) return 0;
    if (parsed->negative) {
        // The negative side reaches one further: "-2147483648" is in range, "-2147483649" is
        // clamped. The negation below runs in 64 bits because 2147483648 has no positive 32-bit
        // form.
        if (parsed->magnitude > 0x80000000u) {
            errno = ERANGE;
            return INT32_MIN;
        }
        return static_cast<LONG>(-static_cast<std::int64_t>(parsed->magnitude));
    }
    if (parsed->magnitude > 0x7FFFFFFFu) {
        errno = ERANGE;
        return INT32_MAX;
    }
    return static_cast<LONG>(parsed->magnitude);
}

ULONG wcstoul(const WCHAR* text, WCHAR** end, int radix) {
    std::optional<Parsed> parsed = ParseAndStoreEnd(text, end, radix);
    if (!parsed) return 0;
    std::uint64_t magnitude = parsed->magnitude;
    if (magnitude > kUnsignedMax) {
        errno = ERANGE;
        magnitude = kUnsignedMax;
    }
    ULONG value = static_cast<ULONG>(magnitude);
    // A minus sign wraps modulo 2^32 and is no error in itself: "-1" gives 4294967295 with errno
    // untouched.
    return parsed->negative ? static_cast<ULONG>(0u - value) : value;
}

LONG _wtol(const WCHAR* text) { return wcstol(text, nullptr, 10); }

WCHAR* _ltow(LONG value, WCHAR* buffer, int radix) {
    if (!buffer) return nullptr;
    if (radix < 2 || radix > 36) {
        errno = EINVAL;
        buffer[0] = 0;
        return buffer;
    }
    // Only radix 10 writes a sign. Other radixes show the 32-bit pattern, so -1 in radix 16
    // becomes "ffffffff".
    bool minus = radix == 10 && value < 0;
    // Negated as unsigned, since the lowest LONG has no positive counterpart.
    std::uint32_t magnitude = minus ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    // Radix 2 needs at most 32 digits. The caller's buffer needs one more unit for the terminator,
    // 33 in all; radix 10 needs at most 12 with the sign.
    WCHAR digits[32];
    int count = 0;
    // The digits come out lowest first and are copied in reverse below. The body runs at least
    // once, so zero gives "0".
    do {
        unsigned digit = magnitude % static_cast<unsigned>(radix);
        digits[count++] = static_cast<WCHAR>(digit < 10 ? u'0' + digit : u'a' + digit - 10);
        magnitude /= static_cast<unsigned>(radix);
    } while (magnitude);
    WCHAR* out = buffer;
    if (minus) *out++ = u'-';
    while (count) *out++ = digits[--count];
    *out = 0;
    return buffer;
}
