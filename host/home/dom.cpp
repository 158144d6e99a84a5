/*
 * Wraps the platform's XML DOM so that callers work with UTF-8 strings and node pointers.
 * LoadXmlFile gives a document, from which the other functions read names, texts, attributes and
 * nodes. Strings go in through CallText and come out through TakeText, which free the BSTRs. COM
 * must be initialised on the calling thread before a load, and the caller releases the document it
 * gets.
 */
#include "host/home/dom.h"

#include "host/common/guarded_file.h"
#include "host/common/text.h"

namespace home {

namespace {

// A BSTR made for one call and freed after it.
class CallText {
public:
    explicit CallText(const std::string& text) : bstr_(SysAllocString(Wide(text).c_str())) {}
    ~CallText() { SysFreeString(bstr_); }
    CallText(const CallText&) = delete;
    CallText& operator=(const CallText&) = delete;
    // Lends the string without giving it up; a temporary CallText lives until the call it is
    // passed to has returned.
    operator BSTR() const { return bstr_; }

private:
    BSTR bstr_;
};

// Takes over the BSTR and frees it; null gives an empty string.
std::string TakeText(BSTR text) {
    std::string narrow = text ? Utf8(text) : std::string();
    SysFreeString(text);
    return narrow;
}

} // namespace

IXMLDOMDocument* LoadXmlFile(const std::string& path, std::string* error) {
    // Checked without waiting before the DOM reads it (a pipe or a device
    // is refused by name, not opened).
    std::uint64_t size = 0;
    std::string why;
    guarded::Found found = guarded::Examine(path, &size, &why, guarded::kLargestGuardedFile, guarded::Links::Follow);
    if (found != guarded::Found::File) {
        *error = found == guarded::Found::Absent ? path + ": cannot be read" : why;
        return nullptr;
    }
    IXMLDOMDocument* document = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                                  reinterpret_cast<void**>(&document));
    if (FAILED(hr) || !document) {
        *error = path + ": the XML DOM is not available (" + std::to_string(static_cast<unsigned>(hr)) + ")";
        return nullptr;
    }
    VARIANT source;
    VariantInit(&source);
    source.vt = VT_BSTR;
    source.bstrVal = SysAllocString(Wide(path).c_str());
    VARIANT_BOOL loaded = VARIANT_FALSE;
    hr = document->load(source, &loaded);
    // Frees the path's BSTR too, since the variant is marked as holding one.
    VariantClear(&source);
    // A document that cannot be parsed gives S_FALSE, which SUCCEEDED would let through, hence the
    // exact comparison.
    if (hr == S_OK && loaded) return document;

    std::string reason = "not a well-formed XML document";
    LONG line = 0;
    IXMLDOMParseError* parseError = nullptr;
    if (SUCCEEDED(document->get_parseError(&parseError)) && parseError) {
        BSTR text = nullptr;
        if (SUCCEEDED(parseError->get_reason(&text)) && text) {
            std::string given = TakeText(text);
            // The trailing line breaks would otherwise split the one-line message.
            while (!given.empty() && (given.back() == '\n' || given.back() == '\r' || given.back() == ' '))
                given.pop_back();
            if (!given.empty()) reason = "not XML: " + given;
        }
        parseError->get_line(&line);
        parseError->Release();
    }
    // Released only after its parse error has been read; the caller gets null and could not do it.
    document->Release();
    *error = path + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + reason;
    return nullptr;
}

std::string NodeName(IXMLDOMNode* node) {
    BSTR name = nullptr;
    if (FAILED(node->get_nodeName(&name))) return "";
    return TakeText(name);
}

std::string NodeText(IXMLDOMNode* node) {
    BSTR text = nullptr;
    if (FAILED(node->get_text(&text))) return "";
    return TakeText(text);
}

// Keeps a missing attribute (no value) apart from one that is present but empty (an empty string).
std::optional<std::string> Attribute(IXMLDOMNode* node, const char* name) {
    IXMLDOMNamedNodeMap* attributes = nullptr;
    if (FAILED(node->get_attributes(&attributes)) || !attributes) return std::nullopt;
    IXMLDOMNode* item = nullptr;
    HRESULT hr = attributes->getNamedItem(CallText(name), &item);
    attributes->Release();
    if (hr != S_OK || !item) return std::nullopt;
    std::string value = NodeText(item);
    item->Release();
    return value;
}

IXMLDOMNode* SelectNode(IXMLDOMNode* node, const char* path) {
    IXMLDOMNode* found = nullptr;
    // No match is S_FALSE, also a success code, so only S_OK counts as found.
    if (node->selectSingleNode(CallText(path), &found) != S_OK) return nullptr;
    return found;
}

} // namespace home
