// VARIANT ownership: VariantClear frees the BSTR and releases the interface
// that a VARIANT holds; VariantCopy gives the copy its own. Leaks show in the
// sanitizer build.
#include "platform/oleaut/fake_dispatch.h"
#include "support/on_wine.h"

#include <gtest/gtest.h>

namespace {

using oleaut_test::FakeDispatch;

// The caller owns the text: a plain VARIANT has no destructor, so it has to be cleared or
// overwritten through VariantCopy.
VARIANT Text(const WCHAR* text) {
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(text);
    return v;
}

TEST(VariantInit, MakesTheVariantEmpty) {
    VARIANT v;
    // VT_EMPTY is 0, so without this an untouched variant could pass by chance.
    v.vt = VT_I4;
    VariantInit(&v);
    EXPECT_EQ(v.vt, VT_EMPTY);
}

TEST(VariantClear, FreesTheTextAndEmptiesTheVariant) {
    VARIANT v = Text(TEXT("owned"));
    EXPECT_EQ(VariantClear(&v), S_OK);
    EXPECT_EQ(v.vt, VT_EMPTY);
}

TEST(VariantClear, ReleasesTheInterfaceOnce) {
    FakeDispatch object;
    for (VARTYPE vt : {VT_UNKNOWN, VT_DISPATCH}) {
        SCOPED_TRACE(vt);
        // This reference is the one the variant will own. The count goes from 1 to 2 and
        // VariantClear brings it back to 1; a second release would show as 0.
        object.AddRef();
        VARIANT v;
        v.vt = vt;
        // punkVal and pdispVal share their storage, so one assignment serves both types.
        v.punkVal = &object;
        EXPECT_EQ(VariantClear(&v), S_OK);
        EXPECT_EQ(object.references, 1u);
        EXPECT_EQ(v.vt, VT_EMPTY);
    }
}

TEST(VariantClear, LeavesWhatAReferencePointsAt) {
    BSTR text = SysAllocString(TEXT("not owned by the variant"));
    VARIANT v;
    v.vt = VT_BSTR | VT_BYREF;
    v.byref = &text;
    EXPECT_EQ(VariantClear(&v), S_OK);
    EXPECT_EQ(v.vt, VT_EMPTY);
    // Reading the length, 24 characters, after the clear shows that the text is still there. The
    // test allocated it and frees it itself.
    EXPECT_EQ(SysStringLen(text), 24u);
    SysFreeString(text);
}

TEST(VariantClear, RefusesTypesAVariantCannotHold) {
    for (VARTYPE vt : {VARTYPE(VT_VOID), VARTYPE(VT_VARIANT), VARTYPE(VT_HRESULT), VARTYPE(0x7F),
                       VARTYPE(VT_ARRAY | VT_I4), VARTYPE(VT_BYREF | VT_EMPTY)}) {
        SCOPED_TRACE(vt);
        // Wine clears a plain VT_VARIANT, which the VARENUM table allows only
        // with VT_BYREF, and takes the 7 for an array; the stand-in has no
        // arrays.
        if (qtp::test::kOnWine && (vt == VT_VARIANT || (vt & VT_ARRAY))) continue;
        VARIANT v;
        v.vt = vt;
        // 7 is no valid pointer, so an implementation that tried to free or release it would crash
        // instead of passing.
        v.lVal = 7;
        EXPECT_EQ(VariantClear(&v), DISP_E_BADVARTYPE);
        // A refused variant keeps its type; it is not emptied.
        EXPECT_EQ(v.vt, vt);
    }
    // Wine's VariantClear reads through a null pointer; the stand-in answers
    // E_INVALIDARG, the documentation's "One of the arguments is not valid".
    if (!qtp::test::kOnWine) {
        EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);
    }
}

TEST(VariantCopy, GivesTheCopyItsOwnTextOfTheSameLength) {
    VARIANT source;
    source.vt = VT_BSTR;
    // The null in the middle shows that the copy goes by the stored length: counting up to a
    // terminator would give 1 character instead of 3.
    source.bstrVal = SysAllocStringLen(TEXT("a\0b"), 3);
    VARIANT copy;
    // VariantCopy clears its destination first, so a random vt here could make it free a random
    // pointer.
    VariantInit(&copy);
    ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
    ASSERT_EQ(copy.vt, VT_BSTR);
    // With a shared pointer the two clears at the end would free the same text twice.
    EXPECT_NE(copy.bstrVal, source.bstrVal);
    EXPECT_EQ(std::basic_string_view<WCHAR>(copy.bstrVal, SysStringLen(copy.bstrVal)),
              std::basic_string_view<WCHAR>(TEXT("a\0b"), 3));
    VariantClear(&source);
    VariantClear(&copy);
}

TEST(VariantCopy, CopiesANullTextAsAnEmptyOne) {
    VARIANT source;
    source.vt = VT_BSTR;
    source.bstrVal = nullptr;
    VARIANT copy;
    VariantInit(&copy);
    ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
    EXPECT_EQ(copy.vt, VT_BSTR);
    // The copy is not a null pointer like its source but an allocated text of length 0, so it has
    // to be cleared.
    ASSERT_NE(copy.bstrVal, nullptr);
    EXPECT_EQ(SysStringLen(copy.bstrVal), 0u);
    VariantClear(&copy);
}

TEST(VariantCopy, TakesAReferenceToTheInterface) {
    FakeDispatch object;
    VARIANT source;
    source.vt = VT_DISPATCH;
    // The source borrows the pointer without an AddRef, so it must not be cleared. The count is 1
    // for the test itself, 2 while the copy lives and 1 after its clear.
    source.pdispVal = &object;
    VARIANT copy;
    VariantInit(&copy);
    ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
    EXPECT_EQ(copy.pdispVal, &object);
    EXPECT_EQ(object.references, 2u);
    VariantClear(&copy);
    EXPECT_EQ(object.references, 1u);
}

TEST(VariantCopy, FreesWhatTheDestinationHeldFirst) {
    VARIANT dest = Text(TEXT("old"));
    VARIANT source;
    source.vt = VT_I4;
    source.lVal = 5;
    // The old text is freed inside this call. Afterwards dest holds a number, which needs no
    // clear.
    ASSERT_EQ(VariantCopy(&dest, &source), S_OK);
    EXPECT_EQ(dest.vt, VT_I4);
    EXPECT_EQ(dest.lVal, 5);
}

TEST(VariantCopy, OntoItselfChangesNothing) {
    VARIANT v = Text(TEXT("same"));
    BSTR before = v.bstrVal;
    // Clearing the destination first would destroy the source here. The unchanged pointer shows
    // that the text was not reallocated either.
    EXPECT_EQ(VariantCopy(&v, &v), S_OK);
    EXPECT_EQ(v.bstrVal, before);
    VariantClear(&v);
}

TEST(VariantCopy, CopiesAReferenceAsThePointer) {
    LONG number = 9;
    VARIANT source;
    source.vt = VT_I4 | VT_BYREF;
    source.byref = &number;
    VARIANT copy;
    VariantInit(&copy);
    ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
    EXPECT_EQ(copy.vt, VT_I4 | VT_BYREF);
    // Both variants point at the same local number and neither owns it, so no clear is needed.
    EXPECT_EQ(copy.byref, &number);
}

TEST(VariantCopy, RefusesABadSourceAndKeepsTheDestination) {
    VARIANT source;
    source.vt = VT_VOID;
    VARIANT dest = Text(TEXT("kept"));
    // The source type has to be checked before the destination is cleared, or the old text would
    // be lost on this failure.
    EXPECT_EQ(VariantCopy(&dest, &source), DISP_E_BADVARTYPE);
    ASSERT_EQ(dest.vt, VT_BSTR);
    EXPECT_EQ(std::basic_string_view<WCHAR>(dest.bstrVal), TEXT("kept"));
    VariantClear(&dest);
}

} // namespace
