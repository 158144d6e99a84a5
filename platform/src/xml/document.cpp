// The document object of the DOMDocument class, and its class object.
//
// Loading is always synchronous, so a document is ready (state 4) whenever a
// call returns. A failed load leaves the document empty and says why in its
// parse error.
#include "xml/dom.h"

#include <iterator>
#include <mutex>
#include <new>

namespace ce::xml {

namespace {

constexpr LONG kReadyStateComplete = 4;

// VARIANT_TRUE is -1, with all bits set, so a plain bool converted to 1 would not compare equal to
// it.
VARIANT_BOOL AsVariantBool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

// A document is a replaceable reference to an unchanging tree. A load parses into a new tree and
// Adopt swaps it in, while the inherited node methods reach the current one through Here.
class DomDocument final : public NodeMethods<IXMLDOMDocument> {
public:
    // The tree must not be null, since Here reads its doc unchecked; CreateInstance tests for that
    // before it constructs.
    explicit DomDocument(TreeRef empty) : tree_(std::move(empty)) {}

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        // The entries all carry NODE_INVALID, so the NODE_DOCUMENT passed below rules none of them
        // out.
        static const InterfaceEntry kInterfaces[] = {
            {&IID_IUnknown, NODE_INVALID},
            {&IID_IDispatch, NODE_INVALID},
            {&IID_IXMLDOMNode, NODE_INVALID},
            {&IID_IXMLDOMDocument, NODE_INVALID},
        };
        return AnswerFromTable(kInterfaces, std::size(kInterfaces), NODE_DOCUMENT, riid, ppv);
    }

    // IXMLDOMDocument
    STDMETHODIMP get_doctype(IXMLDOMDocumentType**) override { return E_NOTIMPL; }
    STDMETHODIMP get_implementation(IXMLDOMImplementation**) override { return E_NOTIMPL; }
    STDMETHODIMP get_documentElement(IXMLDOMElement** element) override;
    // The E_NOTIMPL members leave their out parameters unwritten, so a caller has to go by the
    // result code.
    STDMETHODIMP putref_documentElement(IXMLDOMElement*) override { return E_NOTIMPL; }
    STDMETHODIMP createElement(BSTR, IXMLDOMElement**) override { return E_NOTIMPL; }
    STDMETHODIMP createDocumentFragment(IXMLDOMDocumentFragment**) override { return E_NOTIMPL; }
    STDMETHODIMP createTextNode(BSTR, IXMLDOMText**) override { return E_NOTIMPL; }
    STDMETHODIMP createComment(BSTR, IXMLDOMComment**) override { return E_NOTIMPL; }
    STDMETHODIMP createCDATASection(BSTR, IXMLDOMCDATASection**) override { return E_NOTIMPL; }
    STDMETHODIMP createProcessingInstruction(BSTR, BSTR, IXMLDOMProcessingInstruction**) override { return E_NOTIMPL; }
    STDMETHODIMP createAttribute(BSTR, IXMLDOMAttribute**) override { return E_NOTIMPL; }
    STDMETHODIMP createEntityReference(BSTR, IXMLDOMEntityReference**) override { return E_NOTIMPL; }
    STDMETHODIMP getElementsByTagName(BSTR, IXMLDOMNodeList**) override { return E_NOTIMPL; }
    STDMETHODIMP createNode(VARIANT, BSTR, BSTR, IXMLDOMNode**) override { return E_NOTIMPL; }
    STDMETHODIMP nodeFromID(BSTR, IXMLDOMNode**) override { return E_NOTIMPL; }
    STDMETHODIMP load(VARIANT source, VARIANT_BOOL* loaded) override;
    STDMETHODIMP get_readyState(LONG* state) override;
    STDMETHODIMP get_parseError(IXMLDOMParseError** error) override;
    STDMETHODIMP get_url(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_async(VARIANT_BOOL* async) override { return Flag(async, async_); }
    STDMETHODIMP put_async(VARIANT_BOOL async) override { return SetFlag(async_, async); }
    STDMETHODIMP abort() override { return E_NOTIMPL; }
    STDMETHODIMP loadXML(BSTR xml, VARIANT_BOOL* loaded) override;
    STDMETHODIMP save(VARIANT) override { return E_NOTIMPL; }
    STDMETHODIMP get_validateOnParse(VARIANT_BOOL* validate) override;
    STDMETHODIMP put_validateOnParse(VARIANT_BOOL validate) override;
    // Stored and reported; external entities are never read either way.
    STDMETHODIMP get_resolveExternals(VARIANT_BOOL* resolve) override { return Flag(resolve, resolveExternals_); }
    STDMETHODIMP put_resolveExternals(VARIANT_BOOL resolve) override { return SetFlag(resolveExternals_, resolve); }
    // Applies to the loads that follow.
    STDMETHODIMP get_preserveWhiteSpace(VARIANT_BOOL* preserve) override { return Flag(preserve, preserveWhiteSpace_); }
    STDMETHODIMP put_preserveWhiteSpace(VARIANT_BOOL preserve) override {
        return SetFlag(preserveWhiteSpace_, preserve);
    }
    STDMETHODIMP put_onreadystatechange(VARIANT) override { return E_NOTIMPL; }
    STDMETHODIMP put_ondataavailable(VARIANT) override { return E_NOTIMPL; }
    STDMETHODIMP put_ontransformnode(VARIANT) override { return E_NOTIMPL; }

protected:
    // Copies the reference under the lock. The caller then works on its own snapshot, which stays
    // alive even if another thread loads a new tree meanwhile.
    NodeRef Here() override {
        std::lock_guard<std::mutex> hold(lock_);
        return {tree_, reinterpret_cast<xmlNodePtr>(tree_->doc)};
    }

private:
    static HRESULT Flag(VARIANT_BOOL* out, const std::atomic<bool>& flag) {
        if (!out) return E_INVALIDARG;
        *out = AsVariantBool(flag.load());
        return S_OK;
    }
    // Any nonzero value counts as true and the original number is not kept: putting 1 reads back
    // as VARIANT_TRUE, which is -1.
    static HRESULT SetFlag(std::atomic<bool>& flag, VARIANT_BOOL value) {
        flag.store(value != VARIANT_FALSE);
        return S_OK;
    }

    // Makes the outcome of a load current: the new tree, or an empty one and
    // the failure.
    HRESULT Adopt(TreeRef parsed, const ParseFailure& failure, VARIANT_BOOL* loaded);

    // Held only to copy or swap the two members below, never while parsing. The flags are atomics
    // and do without it.
    std::mutex lock_;
    TreeRef tree_;         // guarded by lock_; never null
    ParseFailure failure_; // guarded by lock_
    std::atomic<bool> async_{true};
    std::atomic<bool> resolveExternals_{false};
    std::atomic<bool> preserveWhiteSpace_{false};
};

// A document without content has no root, so NewElement gets null and answers S_FALSE with a null
// element.
STDMETHODIMP DomDocument::get_documentElement(IXMLDOMElement** element) {
    if (!element) return E_INVALIDARG;
    NodeRef here = Here();
    return NewElement(here.tree, xmlDocGetRootElement(here.tree->doc), element);
}

// Both loads end here. Tree and failure change under one lock, so no reader sees the tree of one
// load beside the error of another. Nodes handed out earlier hold their own reference to the tree
// that is replaced.
HRESULT DomDocument::Adopt(TreeRef parsed, const ParseFailure& failure, VARIANT_BOOL* loaded) {
    // Noted first, because parsed is about to be filled with an empty tree on failure and then
    // moved from.
    bool success = parsed != nullptr;
    if (!parsed) parsed = EmptyTree();
    // Without even an empty tree, the old tree and failure stay current, and the loaded flag keeps
    // the VARIANT_FALSE its caller set.
    if (!parsed) return E_OUTOFMEMORY;
    {
        std::lock_guard<std::mutex> hold(lock_);
        tree_ = std::move(parsed);
        failure_ = failure;
    }
    if (loaded) *loaded = AsVariantBool(success);
    // Only lack of memory becomes a failing HRESULT. Malformed text gives S_FALSE, which passes
    // SUCCEEDED, so callers must look at the loaded flag or the parse error.
    if (!success && failure.code == E_OUTOFMEMORY) return E_OUTOFMEMORY;
    return success ? S_OK : S_FALSE;
}

// A path in a VT_BSTR; a stream or other object source is not supported.
STDMETHODIMP DomDocument::load(VARIANT source, VARIANT_BOOL* loaded) {
    // Set before the type checks, so that the early returns report false too.
    if (loaded) *loaded = VARIANT_FALSE;
    if (source.vt == VT_UNKNOWN || source.vt == VT_DISPATCH) return E_NOTIMPL;
    // An exact comparison: VT_BSTR combined with VT_BYREF is refused as well. A source refused
    // here leaves the current tree and parse error untouched.
    if (source.vt != VT_BSTR) return E_INVALIDARG;
    // Its code starts as S_OK, so adopting it after a successful parse clears the error of an
    // earlier load.
    ParseFailure failure;
    TreeRef parsed = ParseFile({source.bstrVal, SysStringLen(source.bstrVal)}, preserveWhiteSpace_, failure);
    return Adopt(std::move(parsed), failure, loaded);
}

STDMETHODIMP DomDocument::loadXML(BSTR xml, VARIANT_BOOL* loaded) {
    if (loaded) *loaded = VARIANT_FALSE;
    ParseFailure failure;
    // The length comes from the BSTR's own prefix, and SysStringLen gives 0 for null, so a null
    // string is parsed as empty text.
    TreeRef parsed = ParseText({xml, SysStringLen(xml)}, preserveWhiteSpace_, failure);
    return Adopt(std::move(parsed), failure, loaded);
}

STDMETHODIMP DomDocument::get_readyState(LONG* state) {
    if (!state) return E_INVALIDARG;
    *state = kReadyStateComplete;
    return S_OK;
}

STDMETHODIMP DomDocument::get_parseError(IXMLDOMParseError** error) {
    if (!error) return E_INVALIDARG;
    ParseFailure failure;
    {
        std::lock_guard<std::mutex> hold(lock_);
        // Copied out so that the error object is created without the lock held.
        failure = failure_;
    }
    return NewParseError(failure, error);
}

// Documents are never validated against a DTD.
STDMETHODIMP DomDocument::get_validateOnParse(VARIANT_BOOL* validate) {
    if (!validate) return E_INVALIDARG;
    *validate = VARIANT_FALSE;
    return S_OK;
}

// Switching validation off is accepted as it changes nothing; switching it on is refused, so the
// getter's constant VARIANT_FALSE stays true.
STDMETHODIMP DomDocument::put_validateOnParse(VARIANT_BOOL validate) {
    return validate == VARIANT_FALSE ? S_OK : E_NOTIMPL;
}

// The one class object of the class; it lives as long as the process.
class DocumentFactory final : public IClassFactory {
public:
    // Takes no reference for the pointer it hands out, because the counts of this static object
    // are constants.
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *ppv = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // Nothing is counted: the object is not on the heap, and Release must never lead to its
    // deletion.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }

    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        TreeRef empty = EmptyTree();
        if (!empty) return E_OUTOFMEMORY;
        auto* document = new (std::nothrow) DomDocument(std::move(empty));
        if (!document) return E_OUTOFMEMORY;
        // The new document starts with one reference. A successful query makes it two and Release
        // leaves the caller's one; after a failed query Release drops it to zero and deletes the
        // document.
        HRESULT hr = document->QueryInterface(riid, ppv);
        document->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

DocumentFactory factory;

} // namespace

// Serves a single class. The out pointer is cleared before the class is checked, so an unknown
// class leaves null; the factory then accepts only IUnknown and IClassFactory.
HRESULT STDAPICALLTYPE DocumentClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (clsid != CLSID_DOMDocument) return CLASS_E_CLASSNOTAVAILABLE;
    return factory.QueryInterface(riid, ppv);
}

} // namespace ce::xml
