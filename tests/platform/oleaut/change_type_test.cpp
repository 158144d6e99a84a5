// VariantChangeType beyond the recorded cases: the edges of each rule,
// other target types, ownership of what is converted, references and objects.
#include "platform/oleaut/fake_dispatch.h"
#include "support/on_wine.h"
#include "support/wtext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using oleaut_test::FakeDispatch;

struct Var : VARIANT {
    Var() { VariantInit(this); }
    explicit Var(std::basic_string_view<WCHAR> text) {
        vt = VT_BSTR;
        bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    }
    explicit Var(LONG value) {
        vt = VT_I4;
        lVal = value;
    }
    ~Var() { VariantClear(this); }
    Var(const Var&) = delete;
    Var& operator=(const Var&) = delete;
};

Var I4(LONG value) { return Var(value); }

// Any numeric VARIANT's value; long double holds every 64-bit integer exactly.
long double NumberOf(const VARIANT& v) {
    switch (v.vt) {
    case VT_I1: return static_cast<signed char>(v.cVal);
    case VT_I2: return v.iVal;
    case VT_I4: return v.lVal;
    case VT_INT: return v.intVal;
    case VT_I8: return v.llVal;
    case VT_UI1: return v.bVal;
    case VT_UI2: return v.uiVal;
    case VT_UI4: return v.ulVal;
    case VT_UINT: return v.uintVal;
    case VT_UI8: return v.ullVal;
    case VT_R4: return v.fltVal;
    case VT_R8: return v.dblVal;
    case VT_BOOL: return v.boolVal;
    default: return std::numeric_limits<long double>::quiet_NaN();
    }
}

WText TextOf(const VARIANT& v) { return WText(v.bstrVal, SysStringLen(v.bstrVal)); }

struct TextCase {
    std::basic_string_view<WCHAR> text;
    VARTYPE vt;
    HRESULT hr;
    long double value; // when hr is S_OK
};

constexpr HRESULT kMismatch = DISP_E_TYPEMISMATCH;
constexpr HRESULT kOverflow = DISP_E_OVERFLOW;

const TextCase kTextCases[] = {
    // rounding half to even, at the edges of VT_I4
    {TEXT("2147483647.4"), VT_I4, S_OK, 2147483647},
    {TEXT("2147483647.5"), VT_I4, kOverflow, 0},
    {TEXT("-2147483648.5"), VT_I4, S_OK, -2147483648.0L},
    {TEXT("-2147483649"), VT_I4, kOverflow, 0},
    {TEXT("25e-1"), VT_I4, S_OK, 2},
    {TEXT("35e-1"), VT_I4, S_OK, 4},
    {TEXT("0.5000000000000000000001"), VT_I4, S_OK, 1},
    {TEXT("0.0000000000000000000000000005"), VT_I4, S_OK, 0},
    {TEXT("1.5e1"), VT_I4, S_OK, 15},
    {TEXT("1e+3"), VT_I4, S_OK, 1000},
    {TEXT("1e10"), VT_I4, kOverflow, 0},
    {TEXT("1e999999999999"), VT_I4, kOverflow, 0},
    {TEXT("00012"), VT_I4, S_OK, 12},
    {TEXT("0.05"), VT_R8, S_OK, 0.05},
    {TEXT("100.50"), VT_R8, S_OK, 100.5},
    // separators, signs, parentheses, currency
    {TEXT("1,234,567"), VT_I4, S_OK, 1234567},
    {TEXT("1,234.5"), VT_R8, S_OK, 1234.5},
    {TEXT("1.6,3"), VT_I4, S_OK, 2}, // separators in the fraction are passed over
    {TEXT(".,5"), VT_R8, S_OK, 0.5},
    {TEXT(",.5"), VT_R8, kMismatch, 0},
    {TEXT("(5)"), VT_I4, S_OK, -5},
    {TEXT(" ( 5 ) "), VT_I4, S_OK, -5},
    {TEXT("(5"), VT_I4, kMismatch, 0},
    {TEXT("5)"), VT_I4, kMismatch, 0},
    {TEXT("-5-"), VT_I4, kMismatch, 0},
    {TEXT("+-5"), VT_I4, S_OK, -5}, // one plus and one minus may both come
    {TEXT("--5"), VT_I4, kMismatch, 0},
    {TEXT("-(5)"), VT_I4, S_OK, -5},
    {TEXT("$-5"), VT_I4, S_OK, -5},
    {TEXT("$$5"), VT_I4, kMismatch, 0},
    {TEXT("5$"), VT_I4, S_OK, 5}, // the currency symbol may follow, as often as it likes
    {TEXT("5$$-"), VT_I4, S_OK, -5},
    // text that is not a number
    {TEXT("."), VT_I4, kMismatch, 0},
    {TEXT("-"), VT_I4, kMismatch, 0},
    {TEXT("1.2.3"), VT_I4, kMismatch, 0},
    {TEXT("1e+"), VT_I4, kMismatch, 0},
    {TEXT("1 e3"), VT_I4, kMismatch, 0},
    {TEXT("e3"), VT_I4, kMismatch, 0},
    {TEXT("\uFF15"), VT_I4, kMismatch, 0},                              // FULLWIDTH DIGIT FIVE
    {std::basic_string_view<WCHAR>(TEXT("5\0abc"), 5), VT_I4, S_OK, 5}, // the text ends at its first 0 unit
    // hexadecimal and octal: the bit pattern of the target's width
    {TEXT("&H80000000"), VT_I4, S_OK, -2147483648.0L},
    {TEXT("&H100000000"), VT_I4, kOverflow, 0},
    {TEXT("&HFFFF"), VT_I2, S_OK, -1},
    {TEXT("&HFFFF"), VT_UI2, S_OK, 65535},
    {TEXT("&H10000"), VT_UI2, kOverflow, 0},
    {TEXT("&HFFFFFFFFFFFFFFFF"), VT_I8, S_OK, -1},
    {TEXT("&HFFFFFFFFFFFFFFFFF"), VT_I8, kOverflow, 0},
    {TEXT("&HFFFFFFFFFFFFFFFFF!"), VT_I8, kMismatch, 0},
    {TEXT("-&H10"), VT_I4, S_OK, 16},    // a sign does not apply to "&H" and "&O" numbers
    {TEXT("$1e3"), VT_R8, kMismatch, 0}, // nor an exponent after a leading currency symbol
    {TEXT("1e3$"), VT_R8, S_OK, 1000},
    {TEXT("&H7FFFFFFF"), VT_R8, S_OK, 2147483647},
    {TEXT("&H"), VT_I4, kMismatch, 0},
    {TEXT("&HG"), VT_I4, kMismatch, 0},
    {TEXT("&O8"), VT_I4, kMismatch, 0},
    {TEXT("&H1.5"), VT_I4, kMismatch, 0},
    // other integer widths
    {TEXT("32767"), VT_I2, S_OK, 32767},
    {TEXT("32768"), VT_I2, kOverflow, 0},
    {TEXT("-129"), VT_I1, kOverflow, 0},
    {TEXT("255"), VT_UI1, S_OK, 255},
    {TEXT("256"), VT_UI1, kOverflow, 0},
    {TEXT("-1"), VT_UI1, kOverflow, 0},
    {TEXT("-0.4"), VT_UI4, S_OK, 0},
    {TEXT("4294967295"), VT_UI4, S_OK, 4294967295.0L},
    {TEXT("9223372036854775807"), VT_I8, S_OK, 9223372036854775807.0L},
    {TEXT("9223372036854775808"), VT_I8, kOverflow, 0},
    {TEXT("-9223372036854775808"), VT_I8, S_OK, -9223372036854775808.0L},
    {TEXT("18446744073709551615"), VT_UI8, S_OK, 18446744073709551615.0L},
    {TEXT("18446744073709551615.5"), VT_UI8, kOverflow, 0},
    {TEXT("18446744073709551616"), VT_UI8, kOverflow, 0},
    // reals
    {TEXT("1e308"), VT_R8, S_OK, 1e308},
    {TEXT("1e309"), VT_R8, kOverflow, 0},
    {TEXT("1e-400"), VT_R8, S_OK, 0},
    {TEXT("3.5"), VT_R4, S_OK, 3.5},
    {TEXT("1e39"), VT_R4, kOverflow, 0},
    // booleans: the words, or any number
    {TEXT("FALSE"), VT_BOOL, S_OK, VARIANT_FALSE},
    {TEXT("True"), VT_BOOL, S_OK, VARIANT_TRUE},
    {TEXT("0.0"), VT_BOOL, S_OK, VARIANT_FALSE},
    {TEXT("-0.1"), VT_BOOL, S_OK, VARIANT_TRUE},
    {TEXT("yes"), VT_BOOL, kMismatch, 0},
};

// Texts on which Wine departs from "DISP_E_OVERFLOW: The data pointed to by
// pvarSrc does not fit in the destination type" (VariantChangeType): it
// wraps an exponent of many digits around, and finds sixteen hex digits F
// too many for a 64-bit type.
bool WineDeparts(const TextCase& c) {
    return qtp::test::kOnWine &&
           (WText(c.text) == TEXT("1e999999999999") || WText(c.text) == TEXT("&HFFFFFFFFFFFFFFFF"));
}

TEST(ChangeType, TextToNumbers) {
    for (const TextCase& c : kTextCases) {
        if (WineDeparts(c)) continue;
        Var source(c.text);
        SCOPED_TRACE("\"" + std::string(c.text.begin(), c.text.end()) + "\" to vt " + std::to_string(c.vt));
        Var dest;
        EXPECT_EQ(VariantChangeType(&dest, &source, 0, c.vt), c.hr);
        if (c.hr == S_OK) {
            EXPECT_EQ(dest.vt, c.vt);
            EXPECT_EQ(NumberOf(dest), c.value);
        } else {
            EXPECT_EQ(dest.vt, VT_EMPTY);
        }
    }
}

TEST(ChangeType, RealsToIntegersRoundHalfToEven) {
    const struct {
        double real;
        VARTYPE vt;
        HRESULT hr;
        long double value;
    } cases[] = {
        {2.5, VT_I4, S_OK, 2},
        {3.5, VT_I4, S_OK, 4},
        {-2.5, VT_I4, S_OK, -2},
        {2147483647.4, VT_I4, S_OK, 2147483647},
        {2147483647.5, VT_I4, kOverflow, 0},
        {-2147483648.5, VT_I4, S_OK, -2147483648.0L},
        {std::nan(""), VT_I4, kOverflow, 0}, // Wine fits a NaN: the documentation says it does not fit
        {std::numeric_limits<double>::infinity(), VT_I8, kOverflow, 0},
        {255.5, VT_UI1, kOverflow, 0},
        {254.5, VT_UI1, S_OK, 254},
        {9223372036854775807.0, VT_I8, kOverflow, 0}, // that double is 2^63
        {1e300, VT_R4, kOverflow, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.real) + " to vt " + std::to_string(c.vt));
        if (qtp::test::kOnWine && std::isnan(c.real)) continue;
        Var source;
        source.vt = VT_R8;
        source.dblVal = c.real;
        Var dest;
        EXPECT_EQ(VariantChangeType(&dest, &source, 0, c.vt), c.hr);
        if (c.hr == S_OK) {
            EXPECT_EQ(NumberOf(dest), c.value);
        }
    }
}

TEST(ChangeType, IntegersAndBooleansBetweenTypes) {
    Var big = I4(40000);
    Var dest;
    EXPECT_EQ(VariantChangeType(&dest, &big, 0, VT_I2), kOverflow);
    EXPECT_EQ(VariantChangeType(&dest, &big, 0, VT_UI2), S_OK);
    EXPECT_EQ(NumberOf(dest), 40000);

    Var truth;
    truth.vt = VT_BOOL;
    truth.boolVal = VARIANT_TRUE;
    EXPECT_EQ(VariantChangeType(&dest, &truth, 0, VT_I4), S_OK);
    EXPECT_EQ(dest.lVal, -1);
    EXPECT_EQ(VariantChangeType(&dest, &truth, 0, VT_UI1), S_OK); // all bits set
    EXPECT_EQ(dest.bVal, 255);
    EXPECT_EQ(VariantChangeType(&dest, &truth, 0, VT_R8), S_OK);
    EXPECT_EQ(dest.dblVal, -1.0);

    Var five = I4(5);
    EXPECT_EQ(VariantChangeType(&dest, &five, 0, VT_BOOL), S_OK);
    EXPECT_EQ(dest.boolVal, VARIANT_TRUE);
    Var zero = I4(0);
    EXPECT_EQ(VariantChangeType(&dest, &zero, 0, VT_BOOL), S_OK);
    EXPECT_EQ(dest.boolVal, VARIANT_FALSE);
}

TEST(ChangeType, NumbersAndBooleansAsText) {
    const struct {
        VARTYPE vt;
        double value;
        USHORT flags;
        std::basic_string_view<WCHAR> text;
    } cases[] = {
        {VT_R8, 1e20, 0, TEXT("1E+20")},
        {VT_R8, 0.1 + 0.2, 0, TEXT("0.3")},
        {VT_R8, 1e-5, 0, TEXT("1E-05")},
        {VT_R8, 0.0001, 0, TEXT("0.0001")},
        {VT_R8, -0.0, 0, TEXT("0")},
        {VT_R8, 123456789012345678.0, 0, TEXT("1.23456789012346E+17")},
        {VT_R8, -1.5, 0, TEXT("-1.5")},
        {VT_R4, 0.1, 0, TEXT("0.1")},
        {VT_R4, 16777216, 0, TEXT("1.677722E+07")},
        {VT_R4, -505983.25, 0, TEXT("-505983.3")}, // exactly halfway: away from zero
        {VT_R8, 123456789012344.5, 0, TEXT("123456789012345")},
        {VT_BOOL, 1, VARIANT_ALPHABOOL, TEXT("True")},
        {VT_BOOL, 0, VARIANT_ALPHABOOL, TEXT("False")},
        {VT_BOOL, 0, VARIANT_LOCALBOOL, TEXT("False")},
        {VT_BOOL, 0, 0, TEXT("0")},
        {VT_UI4, 4294967295.0, 0, TEXT("4294967295")},
        {VT_I8, -9007199254740993.0, 0, TEXT("-9007199254740992")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        Var source;
        source.vt = c.vt;
        if (c.vt == VT_R8) source.dblVal = c.value;
        if (c.vt == VT_R4) source.fltVal = static_cast<float>(c.value);
        if (c.vt == VT_BOOL) source.boolVal = c.value ? VARIANT_TRUE : VARIANT_FALSE;
        if (c.vt == VT_UI4) source.ulVal = static_cast<ULONG>(c.value);
        if (c.vt == VT_I8) source.llVal = static_cast<LONGLONG>(c.value);
        Var dest;
        ASSERT_EQ(VariantChangeType(&dest, &source, c.flags, VT_BSTR), S_OK);
        ASSERT_EQ(dest.vt, VT_BSTR);
        EXPECT_EQ(TextOf(dest), c.text);
    }
}

TEST(ChangeType, EmptyAndNullSources) {
    Var empty;
    Var dest;
    ASSERT_EQ(VariantChangeType(&dest, &empty, 0, VT_BSTR), S_OK);
    ASSERT_EQ(dest.vt, VT_BSTR);
    ASSERT_NE(dest.bstrVal, nullptr);
    EXPECT_EQ(SysStringLen(dest.bstrVal), 0u);
    EXPECT_EQ(VariantChangeType(&dest, &empty, 0, VT_BOOL), S_OK);
    EXPECT_EQ(dest.boolVal, VARIANT_FALSE);
    EXPECT_EQ(VariantChangeType(&dest, &empty, 0, VT_R8), S_OK);
    EXPECT_EQ(dest.dblVal, 0.0);
    EXPECT_EQ(VariantChangeType(&dest, &empty, 0, VT_NULL), S_OK);
    EXPECT_EQ(dest.vt, VT_NULL);

    Var null;
    null.vt = VT_NULL;
    for (VARTYPE vt : {VT_BSTR, VT_BOOL, VT_R8, VT_UI1, VT_UNKNOWN}) {
        SCOPED_TRACE(vt);
        Var out = I4(3);
        EXPECT_EQ(VariantChangeType(&out, &null, 0, vt), kMismatch);
        EXPECT_EQ(out.vt, VT_I4);
    }
    EXPECT_EQ(VariantChangeType(&dest, &null, 0, VT_NULL), S_OK);
    Var out = I4(3);
    EXPECT_EQ(VariantChangeType(&out, &null, 0, VT_EMPTY), kMismatch); // a null is not emptied
    EXPECT_EQ(out.vt, VT_I4);
    Var text(TEXT("x"));
    EXPECT_EQ(VariantChangeType(&dest, &text, 0, VT_NULL), S_OK); // but anything is made null
    EXPECT_EQ(dest.vt, VT_NULL);
}

// A boolean converts by its sixteen bits, not by its truth: any value but
// VARIANT_FALSE is true, yet 5 is 5 as a number and "5" as text.
TEST(ChangeType, BooleansConvertByTheirBits) {
    const struct {
        VARIANT_BOOL value;
        VARTYPE vt;
        long double expected;
    } cases[] = {
        {VARIANT_TRUE, VT_UI1, 255},
        {VARIANT_TRUE, VT_UI8, 18446744073709551615.0L},
        {VARIANT_TRUE, VT_I4, -1},
        {5, VT_R8, 5},
        {300, VT_I1, 44},
        {300, VT_UI1, 44},
        {-2, VT_UI2, 65534},
        {1, VT_I4, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " to " + std::to_string(c.vt));
        Var source;
        source.vt = VT_BOOL;
        source.boolVal = c.value;
        Var dest;
        ASSERT_EQ(VariantChangeType(&dest, &source, 0, c.vt), S_OK);
        EXPECT_EQ(NumberOf(dest), c.expected);
    }
    Var five;
    five.vt = VT_BOOL;
    five.boolVal = 5;
    Var dest;
    ASSERT_EQ(VariantChangeType(&dest, &five, 0, VT_BSTR), S_OK);
    EXPECT_EQ(TextOf(dest), TEXT("5"));
    ASSERT_EQ(VariantChangeType(&dest, &five, VARIANT_ALPHABOOL, VT_BSTR), S_OK);
    EXPECT_EQ(TextOf(dest), TEXT("True"));
}

// The module converts attribute values in place, to VT_BSTR and to VT_I4.
TEST(ChangeType, InPlaceKeepsTextAndFreesTheReplacedText) {
    Var v(TEXT(" 12 "));
    ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_BSTR), S_OK);
    ASSERT_EQ(v.vt, VT_BSTR);
    EXPECT_EQ(TextOf(v), TEXT(" 12 "));
    ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I4), S_OK);
    EXPECT_EQ(v.vt, VT_I4);
    EXPECT_EQ(v.lVal, 12);

    Var word(TEXT("bold"));
    EXPECT_EQ(VariantChangeType(&word, &word, 0, VT_I4), kMismatch);
    ASSERT_EQ(word.vt, VT_BSTR);
    EXPECT_EQ(TextOf(word), TEXT("bold"));

    Var gone(TEXT("cleared"));
    EXPECT_EQ(VariantChangeType(&gone, &gone, 0, VT_EMPTY), S_OK);
    EXPECT_EQ(gone.vt, VT_EMPTY);
}

TEST(ChangeType, TheDestinationsFormerTextIsFreedOnlyOnSuccess) {
    Var source(TEXT("7"));
    Var dest(TEXT("previous"));
    ASSERT_EQ(VariantChangeType(&dest, &source, 0, VT_I4), S_OK);
    EXPECT_EQ(dest.lVal, 7);

    Var bad(TEXT("x7"));
    Var kept(TEXT("kept"));
    EXPECT_EQ(VariantChangeType(&kept, &bad, 0, VT_I4), kMismatch);
    ASSERT_EQ(kept.vt, VT_BSTR);
    EXPECT_EQ(TextOf(kept), TEXT("kept"));
}

TEST(ChangeType, FollowsReferences) {
    LONG number = 42;
    Var byNumber;
    byNumber.vt = VT_I4 | VT_BYREF;
    byNumber.byref = &number;
    Var dest;
    ASSERT_EQ(VariantChangeType(&dest, &byNumber, 0, VT_BSTR), S_OK);
    EXPECT_EQ(TextOf(dest), TEXT("42"));

    BSTR text = SysAllocString(TEXT("-3"));
    Var byText;
    byText.vt = VT_BSTR | VT_BYREF;
    byText.byref = &text;
    ASSERT_EQ(VariantChangeType(&dest, &byText, 0, VT_I4), S_OK);
    EXPECT_EQ(dest.lVal, -3);
    ASSERT_EQ(VariantChangeType(&dest, &byText, 0, VT_BSTR), S_OK);
    EXPECT_NE(dest.bstrVal, text);
    EXPECT_EQ(TextOf(dest), TEXT("-3"));
    SysFreeString(text);

    Var inner(TEXT("9"));
    Var byVariant;
    byVariant.vt = VT_VARIANT | VT_BYREF;
    byVariant.pvarVal = &inner;
    ASSERT_EQ(VariantChangeType(&dest, &byVariant, 0, VT_I4), S_OK);
    EXPECT_EQ(dest.lVal, 9);

    Var dangling;
    dangling.vt = VT_I4 | VT_BYREF;
    dangling.byref = nullptr;
    // A null reference is an argument that is not valid (E_INVALIDARG in
    // the documentation's return values); Wine answers a type mismatch.
    if (!qtp::test::kOnWine) {
        EXPECT_EQ(VariantChangeType(&dest, &dangling, 0, VT_BSTR), E_INVALIDARG);
    }
}

TEST(ChangeType, RefusesBadTypesAndTypesItDoesNotConvert) {
    Var five = I4(5);
    Var dest;
    EXPECT_EQ(VariantChangeType(&dest, &five, 0, VT_VOID), DISP_E_BADVARTYPE);
    if (!qtp::test::kOnWine) {
        // A reference or VT_VARIANT is no type a value can have ("The
        // variant type is not a valid type of variant"); Wine answers a
        // mismatch. The stand-in converts no currency values.
        EXPECT_EQ(VariantChangeType(&dest, &five, 0, VT_I4 | VT_BYREF), DISP_E_BADVARTYPE);
        EXPECT_EQ(VariantChangeType(&dest, &five, 0, VT_VARIANT), DISP_E_BADVARTYPE);
        EXPECT_EQ(VariantChangeType(&dest, &five, 0, VT_CY), kMismatch);
        // "Passing invalid (and under some circumstances NULL) pointers to
        // this function causes an unexpected termination": Wine's does; the
        // stand-in answers E_INVALIDARG.
        EXPECT_EQ(VariantChangeType(nullptr, &five, 0, VT_BSTR), E_INVALIDARG);
    }

    Var money;
    money.vt = VT_CY;
    money.cyVal.int64 = 50000;
    if (!qtp::test::kOnWine) {
        EXPECT_EQ(VariantChangeType(&dest, &money, 0, VT_I4), kMismatch);
    }
    ASSERT_EQ(VariantChangeType(&dest, &money, 0, VT_CY), S_OK);
    EXPECT_EQ(dest.cyVal.int64, 50000);

    Var bad;
    bad.vt = VT_HRESULT;
    EXPECT_EQ(VariantChangeType(&dest, &bad, 0, VT_I4), DISP_E_BADVARTYPE);
    bad.vt = VT_EMPTY;
}

TEST(ChangeType, ObjectsGiveTheirValueProperty) {
    FakeDispatch object;
    object.value.vt = VT_BSTR;
    object.value.bstrVal = SysAllocString(TEXT("12"));
    Var source;
    source.vt = VT_DISPATCH;
    source.pdispVal = &object;
    object.AddRef(); // the one that source releases

    Var dest;
    ASSERT_EQ(VariantChangeType(&dest, &source, 0, VT_I4), S_OK);
    EXPECT_EQ(dest.lVal, 12);
    EXPECT_EQ(object.invocations, 1);
    EXPECT_EQ(object.references, 2u); // no reference left behind

    EXPECT_EQ(VariantChangeType(&dest, &source, VARIANT_NOVALUEPROP, VT_I4), kMismatch);
    EXPECT_EQ(object.invocations, 1);

    ASSERT_EQ(VariantChangeType(&dest, &source, 0, VT_UNKNOWN), S_OK);
    EXPECT_EQ(dest.punkVal, static_cast<IUnknown*>(&object));
    EXPECT_EQ(object.references, 3u);
    VariantClear(&dest);
    EXPECT_EQ(object.references, 2u);

    object.dispatchable = false;
    Var unknown;
    unknown.vt = VT_UNKNOWN;
    unknown.punkVal = &object;
    object.AddRef();
    EXPECT_EQ(VariantChangeType(&dest, &unknown, 0, VT_BSTR), kMismatch);
    EXPECT_EQ(VariantChangeType(&dest, &unknown, 0, VT_DISPATCH), E_NOINTERFACE);
    EXPECT_EQ(dest.vt, VT_EMPTY);
    EXPECT_EQ(object.references, 3u);
}

// A null text converts as the empty one; a text is read up to its first 0 unit.
TEST(ChangeType, NullAndTerminatedTexts) {
    Var null;
    null.vt = VT_BSTR;
    null.bstrVal = nullptr;
    Var dest;
    ASSERT_EQ(VariantChangeType(&dest, &null, 0, VT_BSTR), S_OK);
    ASSERT_NE(dest.bstrVal, nullptr);
    EXPECT_EQ(SysStringLen(dest.bstrVal), 0u);

    Var truth(WText(TEXT("True\0x"), 6));
    ASSERT_EQ(VariantChangeType(&dest, &truth, 0, VT_BOOL), S_OK);
    EXPECT_EQ(dest.boolVal, VARIANT_TRUE);
}

} // namespace
