// Conversions between plain values for VariantChangeType.
#include "oleaut/scalars.h"

#include "core/real_digits.h"
#include "oleaut/number_text.h"
#include "oleaut/variant_types.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace ce::oleaut {

namespace {

using Kind = Scalar::Kind;
using Wide = __int128;

Scalar SignedScalar(VARTYPE type, LONGLONG v) {
    Scalar s;
    s.kind = Kind::Signed;
    s.type = type;
    s.signedValue = v;
    return s;
}

Scalar UnsignedScalar(VARTYPE type, ULONGLONG v) {
    Scalar s;
    s.kind = Kind::Unsigned;
    s.type = type;
    s.unsignedValue = v;
    return s;
}

// The original type stays beside the widened value because RealText chooses its number of digits
// by it.
Scalar RealScalar(VARTYPE type, double v) {
    Scalar s;
    s.kind = Kind::Real;
    s.type = type;
    s.realValue = v;
    return s;
}

// The value behind `data`, which points at a value of `type`.
Scalar ScalarAt(VARTYPE type, const void* data) {
    Scalar s;
    s.type = type;
    // `data` is read only for types that have a case with a payload. VT_EMPTY and VT_NULL need no
    // value, and a type without a case becomes Kind::Other, which the conversions below answer
    // with DISP_E_TYPEMISMATCH.
    switch (type) {
    case VT_EMPTY: s.kind = Kind::Empty; break;
    case VT_NULL: s.kind = Kind::Null; break;
    case VT_I1: return SignedScalar(type, *static_cast<const signed char*>(data));
    case VT_I2: return SignedScalar(type, *static_cast<const SHORT*>(data));
    case VT_I4: return SignedScalar(type, *static_cast<const LONG*>(data));
    case VT_INT: return SignedScalar(type, *static_cast<const INT*>(data));
    case VT_I8: return SignedScalar(type, *static_cast<const LONGLONG*>(data));
    case VT_UI1: return UnsignedScalar(type, *static_cast<const BYTE*>(data));
    case VT_UI2: return UnsignedScalar(type, *static_cast<const USHORT*>(data));
    case VT_UI4: return UnsignedScalar(type, *static_cast<const ULONG*>(data));
    case VT_UINT: return UnsignedScalar(type, *static_cast<const UINT*>(data));
    case VT_UI8: return UnsignedScalar(type, *static_cast<const ULONGLONG*>(data));
    case VT_R4: return RealScalar(type, *static_cast<const FLOAT*>(data));
    case VT_R8: return RealScalar(type, *static_cast<const double*>(data));
    case VT_BOOL:
        s.kind = Kind::Bool;
        // Both the raw number and the truth are kept, because they can differ: a stored 1 is true,
        // but converts to the integer 1 and not to the -1 of VARIANT_TRUE.
        s.signedValue = *static_cast<const VARIANT_BOOL*>(data);
        s.boolValue = s.signedValue != VARIANT_FALSE;
        break;
    case VT_BSTR:
        s.kind = Kind::Text;
        // Only the pointer is taken, so the scalar must not outlive the VARIANT it was read from.
        // The same holds for the object below, whose reference count is not raised.
        s.text = *static_cast<const BSTR*>(data);
        break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
        s.kind = Kind::Object;
        s.object = *static_cast<IUnknown* const*>(data);
        break;
    default: s.kind = Kind::Other; break;
    }
    return s;
}

// Ranges of the integer types.
struct IntegerRange {
    // Both bounds are inclusive. The 128-bit type holds INT64_MIN as well as UINT64_MAX, so values
    // of every integer type can be compared without mixing signed and unsigned.
    Wide low;
    Wide high;
    int bits;
};

// `vt` must be an integer type, since any other would get the range of VT_UI8. Convert checks this
// with IsIntegerType before it calls ToInteger.
IntegerRange RangeOf(VARTYPE vt) {
    switch (vt) {
    case VT_I1: return {-128, 127, 8};
    case VT_I2: return {-32768, 32767, 16};
    case VT_I4:
    case VT_INT: return {Wide{INT32_MIN}, Wide{INT32_MAX}, 32};
    case VT_I8: return {Wide{INT64_MIN}, Wide{INT64_MAX}, 64};
    case VT_UI1: return {0, 255, 8};
    case VT_UI2: return {0, 65535, 16};
    case VT_UI4:
    case VT_UINT: return {0, Wide{UINT32_MAX}, 32};
    default: return {0, Wide{UINT64_MAX}, 64}; // VT_UI8
    }
}

// The low bits of `value` that fit the range's width, read as its type reads them.
Wide CutToWidth(LONGLONG value, const IntegerRange& range) {
    const auto bits = static_cast<std::uint64_t>(value);
    // The full width is handled apart because shifting a 64-bit value by 64 is undefined.
    if (range.bits == 64) return range.low < 0 ? Wide{value} : Wide{bits};
    const std::uint64_t low = bits & ((std::uint64_t{1} << range.bits) - 1);
    const std::uint64_t sign = std::uint64_t{1} << (range.bits - 1);
    // With the top bit of the width set, a signed target reads the bits as negative. For -1 cut to
    // 8 bits, `low` is 255: VT_UI1 keeps 255, and VT_I1 gets 255 - 256 = -1.
    return range.low < 0 && (low & sign) ? Wide(low) - (Wide{1} << range.bits) : Wide(low);
}

// The casts drop everything beyond the member's width without notice, so `v` must already lie in
// the range of `vt`. ToInteger checks that just before the call.
void StoreInteger(VARIANT& result, VARTYPE vt, Wide v) {
    result.vt = vt;
    switch (vt) {
    case VT_I1: result.cVal = static_cast<CHAR>(v); break;
    case VT_I2: result.iVal = static_cast<SHORT>(v); break;
    case VT_I4: result.lVal = static_cast<LONG>(v); break;
    case VT_INT: result.intVal = static_cast<INT>(v); break;
    case VT_I8: result.llVal = static_cast<LONGLONG>(v); break;
    case VT_UI1: result.bVal = static_cast<BYTE>(v); break;
    case VT_UI2: result.uiVal = static_cast<USHORT>(v); break;
    case VT_UI4: result.ulVal = static_cast<ULONG>(v); break;
    case VT_UINT: result.uintVal = static_cast<UINT>(v); break;
    default: result.ullVal = static_cast<ULONGLONG>(v); break;
    }
}

// Hexadecimal and octal text gives the bit pattern of the target's width:
// "&HFFFFFFFF" is -1 as VT_I4.
HRESULT RadixToInteger(const ParsedNumber& number, const IntegerRange& range, Wide& v) {
    Wide bits = number.bits;
    Wide span = Wide{1} << range.bits;
    // Too many bits for the width is an overflow, even for a signed target. For VT_I2 the span is
    // 65536: "&HFFFF" is 65535, above 32767, and becomes -1, while "&H10000" is refused.
    if (bits >= span) return DISP_E_OVERFLOW;
    if (range.low < 0 && bits > range.high) bits -= span;
    // ParseNumber leaves `negative` false for radix numbers, so a minus in front of "&H" is
    // accepted but has no effect.
    v = number.negative ? -bits : bits;
    return S_OK;
}

// Gives the value without fitting decimal text to the range; the caller must still check it. "-1"
// for an unsigned target comes back as -1 and is refused in ToInteger.
HRESULT TextToInteger(BSTR text, const IntegerRange& range, Wide& v) {
    if (!text) return DISP_E_TYPEMISMATCH;
    ParsedNumber number;
    HRESULT hr = ParseNumber({text, SysStringLen(text)}, number);
    if (FAILED(hr)) return hr;
    if (number.radix) return RadixToInteger(number, range, v);
    // The decimal digits are rounded directly and not by way of a double, so "9007199254740993",
    // which no double can hold, stays exact. Halves go to even: "2.5" gives 2 and "3.5" gives 4.
    std::uint64_t magnitude = 0;
    if (!RoundMagnitude(number, magnitude)) return DISP_E_OVERFLOW;
    v = number.negative ? -Wide{magnitude} : Wide{magnitude};
    return S_OK;
}

// Rounded half to even; DISP_E_OVERFLOW outside [low, high].
HRESULT RealToInteger(double real, const IntegerRange& range, Wide& v) {
    // A NaN must be caught here: both comparisons below would be false for it, and it would reach
    // the cast.
    if (!std::isfinite(real)) return DISP_E_OVERFLOW;
    // Rounding comes before the range check, so the rounded value decides. For VT_I1, -128.5
    // becomes -128 and fits, while 127.5 becomes 128 and overflows.
    double rounded = std::nearbyint(real); // the default rounding mode: to nearest, ties to even
    // Both bounds are powers of two (or their negatives), exact in a double.
    if (rounded < static_cast<double>(range.low) || rounded >= static_cast<double>(range.high + 1))
        return DISP_E_OVERFLOW;
    v = static_cast<Wide>(rounded);
    return S_OK;
}

// Hexadecimal and octal text stands for a positive 32-bit value here.
HRESULT TextToDouble(BSTR text, double& v) {
    if (!text) return DISP_E_TYPEMISMATCH;
    ParsedNumber number;
    HRESULT hr = ParseNumber({text, SysStringLen(text)}, number);
    if (FAILED(hr)) return hr;
    double magnitude = 0;
    if (number.radix) {
        // ParseNumber accepts up to 64 bits, so the narrower limit is applied here: "&H7FFFFFFF"
        // passes and "&H80000000" overflows, although TextToInteger reads the latter as a negative
        // VT_I4.
        if (number.bits > static_cast<std::uint64_t>(INT32_MAX)) return DISP_E_OVERFLOW;
        magnitude = static_cast<double>(number.bits);
    } else if (!MagnitudeToDouble(number, magnitude)) {
        return DISP_E_OVERFLOW;
    }
    v = number.negative ? -magnitude : magnitude;
    return S_OK;
}

// The common step of ToReal and ToBool. Null and other kinds without a numeric reading are
// refused.
HRESULT ScalarToDouble(const Scalar& value, double& v) {
    switch (value.kind) {
    case Kind::Empty: v = 0; return S_OK;
    case Kind::Signed: v = static_cast<double>(value.signedValue); return S_OK;
    case Kind::Unsigned: v = static_cast<double>(value.unsignedValue); return S_OK;
    case Kind::Real: v = value.realValue; return S_OK;
    // The stored number is used, so VARIANT_TRUE becomes -1.0 and not 1.0.
    case Kind::Bool: v = static_cast<double>(value.signedValue); return S_OK;
    case Kind::Text: return TextToDouble(value.text, v);
    default: return DISP_E_TYPEMISMATCH;
    }
}

// Compares the text up to its first 0 unit.
bool EqualIgnoringCase(BSTR text, std::u16string_view word) {
    // `text` must not be null and `word` must be in lower case, since only the text's letters A to
    // Z are folded. Equal sizes are established first, which keeps `text[i]` within the text.
    // Spaces count: " true" does not match.
    std::u16string_view units(text, SysStringLen(text));
    if (units.substr(0, units.find(u'\0')).size() != word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        char16_t c = text[i];
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != word[i]) return false;
    }
    return true;
}

// Widens each character to one UTF-16 unit. `result` is written only once the allocation has
// succeeded, and then owns the new BSTR.
HRESULT StoreText(VARIANT& result, std::string_view ascii) {
    BSTR text = SysAllocStringLen(nullptr, static_cast<UINT>(ascii.size()));
    if (!text) return E_OUTOFMEMORY;
    for (std::size_t i = 0; i < ascii.size(); ++i) text[i] = static_cast<unsigned char>(ascii[i]);
    result.vt = VT_BSTR;
    result.bstrVal = text;
    return S_OK;
}

// A real in 7 (VT_R4) or 15 significant digits, halves rounded away from
// zero, with a two-digit exponent beyond the digits' range.
HRESULT RealText(const Scalar& value, VARIANT& result) {
    const double real = value.type == VT_R4 ? static_cast<float>(value.realValue) : value.realValue;
    if (std::isnan(real)) {
        // A NaN from a VT_R4 was widened to a double when it was read, so the one 64-bit pattern
        // below serves both types.
        std::uint64_t bits;
        std::memcpy(&bits, &real, sizeof bits);
        // The negative quiet NaN without payload is the "indefinite" one.
        return StoreText(result, bits == 0xFFF8000000000000 ? "-NAN(IND)" : std::signbit(real) ? "-NAN" : "NAN");
    }
    if (std::isinf(real)) return StoreText(result, real < 0 ? "-INF" : "INF");
    // GeneralDigits gets the magnitude only; the sign is put back afterwards.
    std::string text = ce::GeneralDigits(std::fabs(real), value.type == VT_R4 ? 7 : 15, 2, true, false, false);
    if (std::signbit(real) && real != 0) text.insert(text.begin(), '-'); // no "-0"
    return StoreText(result, text);
}

// A template so that unsigned values above INT64_MAX are not written as negative. The longest
// 64-bit number takes 20 characters, so the buffer always suffices and `error` needs no check.
template <typename Integer>
HRESULT IntegerText(Integer v, VARIANT& result) {
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return StoreText(result, {buffer, static_cast<std::size_t>(end - buffer)});
}

} // namespace

// Reads the value in place or through its reference. The scalar borrows any text or object, so
// `source` must stay alive and unchanged until the conversion is done.
HRESULT ReadScalar(const VARIANT& source, Scalar& value) {
    VARTYPE type = source.vt & VT_TYPEMASK;
    if (!(source.vt & VT_BYREF)) {
        // The members of the VARIANT's union all start at the same place.
        value = ScalarAt(type, &source.llVal);
        return S_OK;
    }
    if (!source.byref) return E_INVALIDARG;
    if (type != VT_VARIANT) {
        value = ScalarAt(type, source.byref);
        return S_OK;
    }
    const VARIANT& inner = *source.pvarVal;
    // A referenced VARIANT may itself refer to a plain value, such as VT_BYREF | VT_I4, but not to
    // another VARIANT. This bounds the recursion to one further call, even when a VARIANT refers
    // to itself.
    if (inner.vt == (VT_VARIANT | VT_BYREF)) return DISP_E_BADVARTYPE;
    return ReadScalar(inner, value);
}

// Every kind is first brought to a 128-bit value, then checked against the range once and stored.
// `result` is untouched on failure, and an empty value gives 0.
HRESULT ToInteger(const Scalar& value, VARTYPE vt, VARIANT& result) {
    IntegerRange range = RangeOf(vt);
    Wide v = 0;
    HRESULT hr = S_OK;
    switch (value.kind) {
    case Kind::Empty: break;
    case Kind::Signed: v = value.signedValue; break;
    case Kind::Unsigned: v = value.unsignedValue; break;
    case Kind::Real: hr = RealToInteger(value.realValue, range, v); break;
    // A boolean's sixteen bits, sign-extended, cut to the target's width:
    // VARIANT_TRUE is all bits set, in unsigned types too.
    case Kind::Bool: v = CutToWidth(value.signedValue, range); break;
    case Kind::Text: hr = TextToInteger(value.text, range, v); break;
    default: return DISP_E_TYPEMISMATCH;
    }
    if (FAILED(hr)) return hr;
    // Signed, unsigned and decimal text values arrive here unchecked: 300 as VT_UI1 is refused at
    // this point.
    if (v < range.low || v > range.high) return DISP_E_OVERFLOW;
    StoreInteger(result, vt, v);
    return S_OK;
}

HRESULT ToReal(const Scalar& value, VARTYPE vt, VARIANT& result) {
    double v = 0;
    HRESULT hr = ScalarToDouble(value, v);
    if (FAILED(hr)) return hr;
    if (vt == VT_R8) {
        result.vt = VT_R8;
        result.dblVal = v;
        return S_OK;
    }
    float single = static_cast<float>(v);
    // Only a finite value that became infinite is an overflow, such as 1e39. An infinity or NaN in
    // the source is passed on.
    if (std::isinf(single) && std::isfinite(v)) return DISP_E_OVERFLOW;
    result.vt = VT_R4;
    result.fltVal = single;
    return S_OK;
}

// Text may also be the words "True" and "False", in any letter case.
HRESULT ToBool(const Scalar& value, VARIANT& result) {
    bool truth = false;
    if (value.kind == Kind::Bool) {
        truth = value.boolValue;
    } else if (value.kind == Kind::Text && value.text && EqualIgnoringCase(value.text, u"true")) {
        truth = true;
    } else if (value.kind == Kind::Text && value.text && EqualIgnoringCase(value.text, u"false")) {
        truth = false;
    } else {
        // Anything but a boolean or the two words is judged as a number, so the text "0" is false
        // and "0.1" is true. A null BSTR also gets here and is refused by TextToDouble.
        double v = 0;
        HRESULT hr = ScalarToDouble(value, v);
        if (FAILED(hr)) return hr;
        // A NaN differs from 0 and so counts as true.
        truth = v != 0;
    }
    result.vt = VT_BOOL;
    result.boolVal = truth ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT ToText(const Scalar& value, USHORT flags, VARIANT& result) {
    switch (value.kind) {
    case Kind::Empty: return StoreText(result, "");
    case Kind::Signed: return IntegerText(value.signedValue, result);
    case Kind::Unsigned: return IntegerText(value.unsignedValue, result);
    case Kind::Real: return RealText(value, result);
    case Kind::Bool:
        // Without one of these flags a boolean is written as its stored number, "-1" for
        // VARIANT_TRUE. Both flags give the same English words.
        if (flags & (VARIANT_ALPHABOOL | VARIANT_LOCALBOOL))
            return StoreText(result, value.boolValue ? "True" : "False");
        return IntegerText(value.signedValue, result);
    case Kind::Text: {
        BSTR copy = nullptr;
        // The text still belongs to the source, and Commit may free that source when converting in
        // place, so the result needs its own copy.
        if (!DuplicateText(value.text, copy)) return E_OUTOFMEMORY;
        result.vt = VT_BSTR;
        result.bstrVal = copy;
        return S_OK;
    }
    default: return DISP_E_TYPEMISMATCH;
    }
}

} // namespace ce::oleaut
