// XmlDocument: parsing a document from text, with the encoding name
// rewritten for the wide text that the DOM receives and, on request, the
// text's references decoded first.
#include "scheme/xml_document.h"

#include <string.h>
#include <wchar.h>

int XmlDocument::LoadText(WideString& text, int decode) {
    if (!document) return 0;
    RewriteUtf8ToUtf16(text);
    if (decode) DecodeEntitiesInPlace(text);
    BSTR copy = SysAllocString(text.GetBuffer());
    VARIANT_BOOL done = VARIANT_FALSE;
    HRESULT result = document->loadXML(copy, &done);
    SysFreeString(copy);
    return SUCCEEDED(result) && done == VARIANT_TRUE ? 1 : 0;
}

int XmlDocument::RewriteUtf8ToUtf16(WideString& text) { return text.ReplaceAll(TEXT("utf-8"), TEXT("utf-16")); }

void XmlDocument::DecodeEntitiesInPlace(WideString& text) {
    RewriteUtf8ToUtf16(text);
    WCHAR* decoded = NULL;
    if (DecodeEntities(text.GetBuffer(), &decoded) != 0) return;
    text.Assign(decoded);
    delete[] decoded;
}

namespace {

struct NamedReference {
    const WCHAR* reference;
    const WCHAR* character;
};

// In this order: "&amp;lt;" becomes "&lt;", not "<".
const NamedReference kNamedReferences[] = {
    {TEXT("&lt;"), TEXT("<")},    {TEXT("&gt;"), TEXT(">")},   {TEXT("&amp;"), TEXT("&")},
    {TEXT("&quot;"), TEXT("\"")}, {TEXT("&apos;"), TEXT("'")},
};

// Replaces every occurrence of the first decimal reference ("&#" through the
// next semicolon) by the character it names, or by nothing when that is 0.
// The number is read whole, however many characters it has, with the
// run-time's decimal conversion (white space and one sign before it, a stop
// at the first non-digit, no digits giving 0, the 32-bit limits held); its
// low 16 bits are the character. Answers false when no complete reference is
// left. Each replacement takes at least three characters out of text, so
// repeating this ends.
bool DecodeFirstNumericReference(WideString& text) {
    const WCHAR* start = wcsstr(text.GetBuffer(), TEXT("&#"));
    if (!start) return false;
    const WCHAR* semicolon = wcschr(start, TEXT(';'));
    if (!semicolon) return false;

    // The conversion stops at the semicolon at the latest, which is no digit.
    const WCHAR character[2] = {static_cast<WCHAR>(_wtol(start + 2) & 0xFFFF), 0};
    const size_t referenceUnits = static_cast<size_t>(semicolon - start) + 1;
    WCHAR* reference = new WCHAR[referenceUnits + 1]();
    memcpy(reference, start, referenceUnits * sizeof(WCHAR));
    text.ReplaceAll(reference, character);
    delete[] reference;
    return true;
}

} // namespace

int XmlDocument::DecodeEntities(const WCHAR* source, WCHAR** result) {
    if (!source || !result || *result) return 87;
    WideString working(source);
    for (const NamedReference& named : kNamedReferences) working.ReplaceAll(named.reference, named.character);
    while (DecodeFirstNumericReference(working)) {
    }
    const size_t units = static_cast<size_t>(working.GetLength()) + 1;
    WCHAR* decoded = new WCHAR[units]();
    memcpy(decoded, working.GetBuffer(), units * sizeof(WCHAR));
    *result = decoded;
    return 0;
}
