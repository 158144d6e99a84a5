// Automation interfaces and records: VARIANT, DISPPARAMS, EXCEPINFO, IDispatch.
#pragma once

#include "unknwn.h"
#include "wtypes.h"

// Carries late-bound calls and their values. A caller turns member names into DISPIDs with
// GetIDsOfNames, packs the arguments as tagged VARIANTs in a DISPPARAMS and hands both to Invoke,
// which answers through a result VARIANT, an EXCEPINFO and the index of a bad argument. The V_
// macros reach a VARIANT's fields through a pointer and do not check the tag first.
struct IDispatch;
struct ITypeInfo;

typedef struct tagVARIANT VARIANT;
typedef VARIANT VARIANTARG;
typedef VARIANT* LPVARIANT;
typedef VARIANT* LPVARIANTARG;

struct tagVARIANT {
    union {
        struct {
            VARTYPE vt;
            WORD wReserved1;
            WORD wReserved2;
            WORD wReserved3;
            union {
                LONGLONG llVal;
                LONG lVal;
                BYTE bVal;
                SHORT iVal;
                FLOAT fltVal;
                double dblVal;
                // True is -1 (all 16 bits set), not TRUE, so test against zero.
                VARIANT_BOOL boolVal;
                SCODE scode;
                CY cyVal;
                DATE date;
                BSTR bstrVal;
                IUnknown* punkVal;
                IDispatch* pdispVal;
                CHAR cVal;
                USHORT uiVal;
                ULONG ulVal;
                ULONGLONG ullVal;
                INT intVal;
                UINT uintVal;
                VARIANT* pvarVal;
                void* byref;
            };
        };
        // Overlays the whole record, vt included: storing a DECIMAL overwrites the tag, so vt has
        // to be set afterwards.
        DECIMAL decVal;
    };
};

#define V_VT(v) ((v)->vt)
#define V_BSTR(v) ((v)->bstrVal)
#define V_I4(v) ((v)->lVal)
#define V_BOOL(v) ((v)->boolVal)
#define V_R8(v) ((v)->dblVal)
#define V_UNKNOWN(v) ((v)->punkVal)
#define V_DISPATCH(v) ((v)->pdispVal)

// The member that stands for the object itself: its value property.
#define DISPID_VALUE 0

// Arguments lie in reverse: for f(a, b, c) cArgs is 3 and a is rgvarg[2]. Named ones come first in
// rgvarg, matched index by index with rgdispidNamedArgs.
typedef struct tagDISPPARAMS {
    VARIANTARG* rgvarg;
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
} DISPPARAMS;

// Filled when Invoke answers DISP_E_EXCEPTION; the caller then owns the three BSTRs and frees
// them.
typedef struct tagEXCEPINFO {
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    PVOID pvReserved;
    HRESULT(STDMETHODCALLTYPE* pfnDeferredFillIn)(struct tagEXCEPINFO*);
    SCODE scode;
} EXCEPINFO;

EXTERN_C const IID IID_IDispatch;

struct IDispatch : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                                                    DISPID* rgDispId) = 0;
    // puArgErr receives an index into rgvarg, so it counts from the last argument.
    virtual HRESULT STDMETHODCALLTYPE Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                                             DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                                             UINT* puArgErr) = 0;
};
