// The XML DOM, one document and one selection a line:
//   DOCUMENT QUERY     (hex units each; "-" for none)
// loadXML the document into a new DOMDocument, then selectNodes and
// selectSingleNode with the query from the document, and every answer the
// module reads: the root's name and text, each node's type, name, text and
// value, its attributes' names and values. Texts are hex units, at most 64.
#include "contract/ce_compat.h" // the DOM class by the module's own name

#include <cstdlib>
#include <string>

#include "differential/probe_io.h"

namespace {

using namespace qtp::differential;

std::string Hr(HRESULT hr) { return Hex(static_cast<std::uint32_t>(hr), 8); }

std::string Text(BSTR text) {
    if (!text) return "null";
    const UINT length = SysStringLen(text);
    return HexFromUnits(text, length < 64 ? length : 64);
}

BSTR Bstr(const std::string& hex) {
    const std::vector<WCHAR> units = UnitsFromHex(hex);
    return SysAllocStringLen(units.data(), static_cast<UINT>(units.size()));
}

// name, text and value of a node: "type name texthr:text valuehr:vt:value".
std::string Describe(IXMLDOMNode* node) {
    std::string out;
    DOMNodeType type = NODE_INVALID;
    node->get_nodeType(&type);
    BSTR name = nullptr;
    node->get_nodeName(&name);
    out += Decimal(type) + " " + Text(name);
    SysFreeString(name);
    BSTR text = nullptr;
    HRESULT hr = node->get_text(&text);
    out += " " + Hr(hr) + ":" + Text(text);
    SysFreeString(text);
    VARIANT value;
    VariantInit(&value);
    hr = node->get_nodeValue(&value);
    out += " " + Hr(hr) + ":" + Decimal(value.vt) + ":" + (value.vt == VT_BSTR ? Text(value.bstrVal) : "-");
    VariantClear(&value);
    return out;
}

std::string Attributes(IXMLDOMNode* node) {
    IXMLDOMNamedNodeMap* map = nullptr;
    HRESULT hr = node->get_attributes(&map);
    std::string out = " attrs " + Hr(hr);
    if (hr != S_OK || !map) return out;
    LONG length = 0;
    map->get_length(&length);
    out += " " + Decimal(length);
    for (LONG i = 0; i < length && i < 6; ++i) {
        IXMLDOMNode* attribute = nullptr;
        if (map->get_item(i, &attribute) == S_OK && attribute) {
            out += " [" + Describe(attribute) + "]";
            attribute->Release();
        }
    }
    map->Release();
    return out;
}

std::string Answer(const std::string& line) {
    const std::vector<std::string> f = Fields(line);
    if (f.size() != 2) return "bad-input";
    IXMLDOMDocument* document = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                                  reinterpret_cast<void**>(&document));
    if (FAILED(hr) || !document) return "no-document " + Hr(hr);
    document->put_async(VARIANT_FALSE);
    BSTR text = Bstr(f[0]);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    hr = document->loadXML(text, &loaded);
    SysFreeString(text);
    std::string out = "load " + Hr(hr) + " " + Decimal(loaded);
    IXMLDOMElement* root = nullptr;
    if (loaded && document->get_documentElement(&root) == S_OK && root) {
        out += " | root " + Describe(root);
        root->Release();
    }
    if (loaded && f[1] != "-") {
        BSTR query = Bstr(f[1]);
        IXMLDOMNodeList* list = nullptr;
        hr = document->selectNodes(query, &list);
        out += " | nodes " + Hr(hr);
        if (hr == S_OK && list) {
            LONG length = 0;
            list->get_length(&length);
            out += " " + Decimal(length);
            for (LONG i = 0; i < length && i < 8; ++i) {
                IXMLDOMNode* node = nullptr;
                if (list->get_item(i, &node) == S_OK && node) {
                    out += " {" + Describe(node) + Attributes(node) + "}";
                    node->Release();
                }
            }
            list->Release();
        }
        IXMLDOMNode* single = nullptr;
        hr = document->selectSingleNode(query, &single);
        out += " | single " + Hr(hr);
        if (single) {
            BSTR name = nullptr;
            single->get_nodeName(&name);
            out += " " + Text(name);
            SysFreeString(name);
            single->Release();
        }
        SysFreeString(query);
    }
    document->Release();
    return out;
}

} // namespace

int main() {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
    const int result = AnswerEachLine(Answer);
    CoUninitialize();
    return result;
}
