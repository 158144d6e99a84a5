// ColorScheme: loading the scheme that the registry names, and looking a
// colour up by its name.
#include "scheme/color_scheme.h"

#include "scheme/scheme_location.h"

#include <wchar.h>

ColorScheme::ColorScheme() : ready(0), schemeNode(NULL) {
    WideString path;
    SchemeFileShape shape = ColorSchemeFile;
    if (!ReadSchemeLocation(path, shape)) return;
    ready = LoadFile(path);
    if (!ready) return;
    BSTR query = SysAllocString(shape == ColorSchemeFile ? TEXT("colorscheme/scheme") : TEXT("home/scheme"));
    IXMLDOMNode* found = NULL;
    if (document->selectSingleNode(query, &found) == S_OK && found)
        schemeNode = found;
    else
        ready = 0;
    SysFreeString(query);
}

ColorScheme::~ColorScheme() {
    // Before the base lets the document go.
    if (schemeNode) schemeNode->Release();
}

int ColorScheme::LookupColor(const WCHAR* name, COLORREF& colour) {
    if (!name) return 87;
    if (!ready || !schemeNode) return ColorSchemeNotReady;
    // A row's name that was never set is empty: it must find nothing, even
    // in a file with a colour named "".
    if (name[0] == 0) return ColorNotFound;

    BSTR query = SysAllocString(TEXT("color"));
    IXMLDOMNodeList* colours = NULL;
    HRESULT selected = schemeNode->selectNodes(query, &colours);
    SysFreeString(query);
    if (selected != S_OK || !colours) return ColorListUnavailable;

    LONG count = 0;
    colours->get_length(&count);
    int result = ColorNotFound;
    IXMLDOMNode* element = NULL;
    WideString elementName;
    WideString value;
    for (LONG index = 0; index < count; ++index) {
        if (element) element->Release();
        element = NULL;
        if (FAILED(colours->get_item(index, &element)) || !element) {
            result = ColorListUnavailable;
            break;
        }
        if (!ReadAttributeText(element, TEXT("name"), elementName)) continue;
        if (_wcsicmp(elementName.GetBuffer(), name) != 0) continue;
        if (!ReadAttributeText(element, TEXT("value"), value)) continue;
        result = ParseHexColor(value.GetBuffer(), colour);
        break;
    }
    if (element) element->Release();
    colours->Release();
    return result;
}
