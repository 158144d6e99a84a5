// One attribute of a layout node, as text or as a 32-bit integer, through
// the platform's conversion of the attribute's value.
#include "plugin/player_row_plugin.h"

namespace {

// The value of the attribute called name, converted in place to type.
// value ends initialised in any case; it is cleared when the answer is false.
bool ReadAttributeValue(IXMLDOMNamedNodeMap* attributes, const WCHAR* name, VARTYPE type, VARIANT& value) {
    VariantInit(&value);
    if (!attributes || !name) return false;
    BSTR query = SysAllocString(name);
    IXMLDOMNode* attribute = NULL;
    HRESULT found = attributes->getNamedItem(query, &attribute);
    SysFreeString(query);
    if (!attribute) return false;
    // A failed read would leave an empty value, which converts to "" or 0:
    // it counts as absent instead.
    HRESULT read = SUCCEEDED(found) ? attribute->get_nodeValue(&value) : found;
    attribute->Release();
    if (FAILED(read) || FAILED(VariantChangeType(&value, &value, 0, type))) {
        VariantClear(&value);
        return false;
    }
    return true;
}

} // namespace

bool PlayerRowPlugin::GetAttributeText(IXMLDOMNamedNodeMap* attributes, const WCHAR* name, BSTR* text) {
    VARIANT value;
    if (!text || !ReadAttributeValue(attributes, name, VT_BSTR, value)) return false;
    *text = value.bstrVal; // handed on, not cleared
    return true;
}

// Empty text, a number followed by letters ("4px") and words do not
// convert, and so count as absent.
bool PlayerRowPlugin::GetAttributeInt(IXMLDOMNamedNodeMap* attributes, const WCHAR* name, LONG* value) {
    VARIANT converted;
    if (!value || !ReadAttributeValue(attributes, name, VT_I4, converted)) return false;
    *value = converted.lVal;
    return true;
}
