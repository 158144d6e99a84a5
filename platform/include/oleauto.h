// OLE Automation: BSTR and VARIANT handling.
#pragma once

#include "oaidl.h"

// VariantChangeType flags
#define VARIANT_NOVALUEPROP 0x01
// Turns a boolean into the text True or False instead of -1 or 0.
#define VARIANT_ALPHABOOL 0x02
#define VARIANT_NOUSEROVERRIDE 0x04
#define VARIANT_LOCALBOOL 0x10

// IDispatch::Invoke kinds
#define DISPATCH_METHOD 0x1
// The kinds are bits: a caller that cannot tell a method from a property read passes 0x1 | 0x2 =
// 0x3.
#define DISPATCH_PROPERTYGET 0x2
#define DISPATCH_PROPERTYPUT 0x4
#define DISPATCH_PROPERTYPUTREF 0x8

EXTERN_C BSTR WINAPI SysAllocString(const OLECHAR* psz);
EXTERN_C BSTR WINAPI SysAllocStringLen(const OLECHAR* strIn, UINT ui);
EXTERN_C BSTR WINAPI SysAllocStringByteLen(LPCSTR psz, UINT len);
EXTERN_C void WINAPI SysFreeString(BSTR bstrString);
// Counts characters from the stored length, so embedded nulls count too; SysStringByteLen gives 4
// where this gives 2.
EXTERN_C UINT WINAPI SysStringLen(BSTR pbstr);
EXTERN_C UINT WINAPI SysStringByteLen(BSTR bstr);

// Sets the tag without freeing anything; on a VARIANT that holds a string or an interface use
// VariantClear, or it leaks.
EXTERN_C void WINAPI VariantInit(VARIANTARG* pvarg);
EXTERN_C HRESULT WINAPI VariantClear(VARIANTARG* pvarg);
EXTERN_C HRESULT WINAPI VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc);
EXTERN_C HRESULT WINAPI VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt);
