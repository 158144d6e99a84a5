// The conversions between plain values that VariantChangeType is made of:
// integers, reals, booleans and text, with the automation rules (rounding
// half to even, DISP_E_OVERFLOW outside the target's range,
// DISP_E_TYPEMISMATCH for text that is not a number).
#pragma once

#include <oleauto.h>

namespace ce::oleaut {

// A VARIANT's value with references followed.
struct Scalar {
    enum class Kind { Empty, Null, Signed, Unsigned, Real, Bool, Text, Object, Other };
    Kind kind = Kind::Other;
    VARTYPE type = VT_EMPTY; // the value's own type, VT_BYREF removed
    LONGLONG signedValue = 0;
    ULONGLONG unsignedValue = 0;
    double realValue = 0;
    bool boolValue = false;     // a boolean's value, its sixteen bits also in signedValue
    BSTR text = nullptr;        // not owned
    IUnknown* object = nullptr; // not owned, no reference taken
};

// The value of `source`, a VARIANT of a valid type. Fails with E_INVALIDARG
// for a reference that is null, DISP_E_BADVARTYPE for a VT_VARIANT
// reference to another VT_VARIANT reference.
HRESULT ReadScalar(const VARIANT& source, Scalar& value);

// Each writes `result` (a VARIANT of type `vt`) only on success.
// `vt` is an integer type: VT_I1, VT_I2, VT_I4, VT_INT, VT_I8, VT_UI1, VT_UI2, VT_UI4, VT_UINT, VT_UI8.
HRESULT ToInteger(const Scalar& value, VARTYPE vt, VARIANT& result);
// `vt` is VT_R4 or VT_R8.
HRESULT ToReal(const Scalar& value, VARTYPE vt, VARIANT& result);
HRESULT ToBool(const Scalar& value, VARIANT& result);
// `flags` are VariantChangeType's: VARIANT_ALPHABOOL or VARIANT_LOCALBOOL
// write booleans as "True" and "False" rather than "-1" and "0".
HRESULT ToText(const Scalar& value, USHORT flags, VARIANT& result);

} // namespace ce::oleaut
