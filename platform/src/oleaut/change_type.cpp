// VariantChangeType: a VARIANT's value in another type, in a new VARIANT or
// in place. A failed conversion leaves the destination as it was.
#include "oleaut/scalars.h"
#include "oleaut/variant_types.h"

namespace ce::oleaut {

namespace {

constexpr LCID kUserDefaultLocale = 0x0400;

bool IsIntegerType(VARTYPE vt) {
    switch (vt) {
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_INT:
    case VT_I8:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UINT:
    case VT_UI8: return true;
    default: return false;
    }
}

// An object as VT_UNKNOWN or VT_DISPATCH, through QueryInterface; a null
// object stays null.
HRESULT ToObject(const Scalar& value, VARTYPE vt, VARIANT& result) {
    if (value.kind != Scalar::Kind::Object) return DISP_E_TYPEMISMATCH;
    void* object = nullptr;
    if (value.object) {
        HRESULT hr = value.object->QueryInterface(vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, &object);
        if (FAILED(hr)) return hr;
    }
    result.vt = vt;
    result.punkVal = static_cast<IUnknown*>(object);
    return S_OK;
}

// An object's value property (DISPID_VALUE), read through IDispatch.
HRESULT ValueProperty(IUnknown* object, VARIANT& value) {
    if (!object) return DISP_E_TYPEMISMATCH;
    IDispatch* dispatch = nullptr;
    if (FAILED(object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))) || !dispatch)
        return DISP_E_TYPEMISMATCH;
    const IID noInterface = {};
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    VariantInit(&value);
    HRESULT hr = dispatch->Invoke(DISPID_VALUE, noInterface, kUserDefaultLocale, DISPATCH_PROPERTYGET, &none, &value,
                                  nullptr, nullptr);
    dispatch->Release();
    if (FAILED(hr)) {
        VariantClear(&value);
        return DISP_E_TYPEMISMATCH;
    }
    return S_OK;
}

HRESULT Convert(const Scalar& value, USHORT flags, VARTYPE vt, VARIANT& result);

// An object converted to a plain type: its value property, converted.
HRESULT ConvertObjectValue(const Scalar& value, USHORT flags, VARTYPE vt, VARIANT& result) {
    if (flags & VARIANT_NOVALUEPROP) return DISP_E_TYPEMISMATCH;
    VARIANT property;
    HRESULT hr = ValueProperty(value.object, property);
    if (FAILED(hr)) return hr;
    Scalar inner;
    hr = ReadScalar(property, inner);
    // A value property that is an object again is not followed further.
    if (SUCCEEDED(hr)) hr = Convert(inner, flags | VARIANT_NOVALUEPROP, vt, result);
    VariantClear(&property);
    return hr;
}

HRESULT Convert(const Scalar& value, USHORT flags, VARTYPE vt, VARIANT& result) {
    using Kind = Scalar::Kind;
    // Every value may be emptied or made null, but a null is not emptied.
    if (vt == VT_EMPTY || vt == VT_NULL) {
        if (vt == VT_EMPTY && value.kind == Kind::Null) return DISP_E_TYPEMISMATCH;
        result.vt = vt;
        return S_OK;
    }
    if (vt == VT_UNKNOWN || vt == VT_DISPATCH) return ToObject(value, vt, result);
    if (value.kind == Kind::Object) return ConvertObjectValue(value, flags, vt, result);
    if (IsIntegerType(vt)) return ToInteger(value, vt, result);
    switch (vt) {
    case VT_R4:
    case VT_R8: return ToReal(value, vt, result);
    case VT_BOOL: return ToBool(value, result);
    case VT_BSTR: return ToText(value, flags, result);
    default: return DISP_E_TYPEMISMATCH;
    }
}

// Puts `result` into `dest`, freeing what `dest` held (the source itself,
// when converting in place). On failure `result` is freed instead.
HRESULT Commit(VARIANT& dest, VARIANT& result) {
    HRESULT hr = VariantClear(&dest);
    if (FAILED(hr)) {
        VariantClear(&result);
        return hr;
    }
    dest = result;
    return S_OK;
}

} // namespace

} // namespace ce::oleaut

// CY, DATE, DECIMAL and VT_ERROR values convert only to their own type and
// to VT_EMPTY. Objects convert to VT_UNKNOWN and VT_DISPATCH through
// QueryInterface and to other types through their value property, unless
// VARIANT_NOVALUEPROP is set.
EXTERN_C HRESULT WINAPI VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt) {
    using namespace ce::oleaut;
    if (!pvargDest || !pvarSrc) return E_INVALIDARG;
    if (!IsValidVariantType(pvarSrc->vt) || !IsValidVariantType(vt) || (vt & VT_BYREF)) return DISP_E_BADVARTYPE;
    VARIANT result;
    VariantInit(&result);
    if (pvarSrc->vt == vt) {
        if (pvargDest == pvarSrc) return S_OK;
        HRESULT hr = CopyContents(result, *pvarSrc);
        return FAILED(hr) ? hr : Commit(*pvargDest, result);
    }
    Scalar value;
    HRESULT hr = ReadScalar(*pvarSrc, value);
    if (SUCCEEDED(hr)) hr = Convert(value, wFlags, vt, result);
    if (FAILED(hr)) return hr;
    return Commit(*pvargDest, result);
}
