// VARIANT life cycle: initialise, clear (which frees what the VARIANT owns),
// copy (which gives the copy its own BSTR and its own references).
#include "oleaut/variant_types.h"

namespace ce::oleaut {

bool IsValidVariantType(VARTYPE vt) {
    if (vt & VT_ARRAY) return false;
    bool byRef = (vt & VT_BYREF) != 0;
    // Only the type bits and VT_BYREF may be set, so 0x1003 (VT_VECTOR with VT_I4) is refused
    // before the switch masks the extra bit away.
    if (vt & ~(VT_TYPEMASK | VT_BYREF)) return false;
    switch (vt & VT_TYPEMASK) {
    case VT_EMPTY:
    // Neither type has a value that a reference could point to.
    case VT_NULL: return !byRef;
    case VT_VARIANT: return byRef;
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_ERROR:
    case VT_BOOL:
    case VT_UNKNOWN:
    case VT_DECIMAL:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT: return true;
    default: return false;
    }
}

bool DuplicateText(BSTR source, BSTR& copy) {
    // Copying by byte length keeps embedded nulls and odd lengths. A null source still allocates
    // an empty string, so a null result means only that memory ran out.
    copy = source ? SysAllocStringByteLen(reinterpret_cast<LPCSTR>(source), SysStringByteLen(source))
                  : SysAllocStringLen(nullptr, 0);
    return copy != nullptr;
}

HRESULT CopyContents(VARIANT& dest, const VARIANT& source) {
    VARIANT copy = source;
    // The whole vt is compared, so a type with VT_BYREF matches neither branch and its pointer is
    // copied as it stands.
    if (source.vt == VT_BSTR) {
        if (!DuplicateText(source.bstrVal, copy.bstrVal)) return E_OUTOFMEMORY;
    } else if ((source.vt == VT_UNKNOWN || source.vt == VT_DISPATCH) && source.punkVal) {
        source.punkVal->AddRef();
    }
    dest = copy;
    return S_OK;
}

} // namespace ce::oleaut

using ce::oleaut::IsValidVariantType;

EXTERN_C void WINAPI VariantInit(VARIANTARG* pvarg) {
    if (pvarg) pvarg->vt = VT_EMPTY;
}

EXTERN_C HRESULT WINAPI VariantClear(VARIANTARG* pvarg) {
    if (!pvarg) return E_INVALIDARG;
    // A VARIANT that was never initialised may hold any vt; an invalid one is refused with nothing
    // freed or changed.
    if (!IsValidVariantType(pvarg->vt)) return DISP_E_BADVARTYPE;
    VARTYPE vt = pvarg->vt;
    // Emptied first: a Release may run code that looks at the VARIANT again.
    pvarg->vt = VT_EMPTY;
    if (vt == VT_BSTR) {
        SysFreeString(pvarg->bstrVal);
    } else if ((vt == VT_UNKNOWN || vt == VT_DISPATCH) && pvarg->punkVal) {
        pvarg->punkVal->Release();
    }
    return S_OK;
}

EXTERN_C HRESULT WINAPI VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc) {
    if (!pvargDest || !pvargSrc) return E_INVALIDARG;
    // Clearing the destination would free the very contents that are to be copied.
    if (pvargDest == pvargSrc) return S_OK;
    // Checked before the clear, so a bad source leaves the destination's old value in place. If
    // the copy itself runs out of memory, that value is already gone and the destination stays
    // VT_EMPTY.
    if (!IsValidVariantType(pvargSrc->vt)) return DISP_E_BADVARTYPE;
    HRESULT hr = VariantClear(pvargDest);
    if (FAILED(hr)) return hr;
    return ce::oleaut::CopyContents(*pvargDest, *pvargSrc);
}
