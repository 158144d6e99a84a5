// What the VARIANT operations share: which types a VARIANT may hold, and the
// copy of one VARIANT's contents.
#pragma once

#include <oleauto.h>

namespace ce::oleaut {

// Whether a VARIANT may carry `vt`. Arrays are not among them: the platform
// has no SAFEARRAY.
bool IsValidVariantType(VARTYPE vt);

// A BSTR of the same bytes as `source` (an empty one for a null one); false when
// there is no memory for it.
bool DuplicateText(BSTR source, BSTR& copy);

// Copies `source` into `dest`, which holds nothing that needs freeing: a
// BSTR is duplicated with its byte length, an interface gets a reference, a
// reference (VT_BYREF) is copied as the pointer. E_OUTOFMEMORY leaves `dest`
// untouched.
HRESULT CopyContents(VARIANT& dest, const VARIANT& source);

} // namespace ce::oleaut
