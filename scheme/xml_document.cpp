// XmlDocument: the document's life, loading a file, and reading a node's
// attribute or text.
#include "scheme/xml_document.h"

XmlDocument::XmlDocument() : loaded(0), document(NULL) { CreateDocument(); }

XmlDocument::~XmlDocument() {
    if (document) document->Release();
}

// The class context names local and remote servers too, so the object is
// made as IUnknown and run before it is asked for the document interface.
void XmlDocument::CreateDocument() {
    document = NULL;
    IUnknown* object = NULL;
    if (FAILED(
            CoCreateInstance(CLSID_DOMDocument, NULL, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object))) ||
        !object)
        return;
    IXMLDOMDocument* created = NULL;
    if (SUCCEEDED(OleRun(object)) &&
        SUCCEEDED(object->QueryInterface(IID_IXMLDOMDocument, reinterpret_cast<void**>(&created))))
        document = created;
    object->Release();
}

int XmlDocument::LoadFile(const WideString& path) {
    loaded = 0;
    if (!document) return 0;
    VARIANT source;
    VariantInit(&source);
    source.vt = VT_BSTR;
    source.bstrVal = SysAllocString(path.GetBuffer());
    VARIANT_BOOL done = VARIANT_FALSE;
    HRESULT result = document->load(source, &done);
    VariantClear(&source);
    if (result == S_OK && done) loaded = 1;
    return loaded;
}

int XmlDocument::EnsureLoaded(const WideString& path) {
    if (!loaded) loaded = LoadFile(path);
    return loaded;
}

bool XmlDocument::ReadAttributeText(IXMLDOMNode* node, const WCHAR* name, WideString& text) {
    if (!node) return false;
    IXMLDOMNamedNodeMap* attributes = NULL;
    if (node->get_attributes(&attributes) != S_OK || !attributes) return false;
    BSTR attributeName = SysAllocString(name);
    IXMLDOMNode* attribute = NULL;
    HRESULT found = attributes->getNamedItem(attributeName, &attribute);
    SysFreeString(attributeName);
    bool read = false;
    if (found == S_OK && attribute) {
        read = ReadNodeText(attribute, text);
        attribute->Release();
    }
    attributes->Release();
    return read;
}

bool XmlDocument::ReadNodeText(IXMLDOMNode* node, WideString& text) {
    if (!node) return false;
    BSTR value = NULL;
    if (node->get_text(&value) != S_OK) return false;
    text.Assign(value);
    SysFreeString(value);
    return true;
}

// Window procedures of this thread may run in here: what waited in the queue
// while the document was in use is dispatched before a new one is made.
void XmlDocument::ResetDocument(int create) {
    if (document) {
        document->Release();
        document = NULL;
        MSG message;
        while (PeekMessageW(&message, NULL, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
    if (create) CreateDocument();
}
