// The attributes of one element, by name (case-sensitive, prefix included)
// or by index.
#include "xml/dom.h"

#include "utf/conversion.h"

#include <iterator>
#include <new>

namespace ce::xml {

namespace {

// Looks the attributes up afresh on each call instead of keeping a list: the map holds just the
// tree and the element, FindAttribute and Attributes search them, and NewNode wraps what was
// found. It has no cursor, so a caller walks it with get_length and get_item.
class AttributeMap final : public DomObject<IXMLDOMNamedNodeMap> {
public:
    AttributeMap(TreeRef tree, xmlNodePtr element) : tree_(std::move(tree)), element_(element) {}

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        static const InterfaceEntry kInterfaces[] = {
            {&IID_IUnknown, NODE_INVALID},
            {&IID_IDispatch, NODE_INVALID},
            {&IID_IXMLDOMNamedNodeMap, NODE_INVALID},
        };
        return AnswerFromTable(kInterfaces, std::size(kInterfaces), NODE_INVALID, riid, ppv);
    }

    // A name the element lacks answers S_FALSE with null.
    STDMETHODIMP getNamedItem(BSTR name, IXMLDOMNode** item) override {
        // Both pointers are tested before the name is converted; on this path the caller's item is
        // left unwritten.
        if (!item || !name) return E_INVALIDARG;
        return NewNode(tree_, FindAttribute(*tree_, element_, ToUtf8(name)), item);
    }

    STDMETHODIMP get_item(LONG index, IXMLDOMNode** item) override {
        if (!item) return E_INVALIDARG;
        std::vector<xmlNodePtr> attributes = Attributes(*tree_, element_);
        // With three attributes, indexes 0 to 2 are inside; -1 and 3 become a null node, which
        // NewNode answers with S_FALSE and null.
        bool inside = index >= 0 && static_cast<std::size_t>(index) < attributes.size();
        return NewNode(tree_, inside ? attributes[index] : nullptr, item);
    }

    // Counts what Attributes returns, namespace declarations included, so the count agrees with
    // the indexes get_item takes.
    STDMETHODIMP get_length(LONG* length) override {
        if (!length) return E_INVALIDARG;
        *length = static_cast<LONG>(Attributes(*tree_, element_).size());
        return S_OK;
    }

    STDMETHODIMP setNamedItem(IXMLDOMNode*, IXMLDOMNode**) override { return E_NOTIMPL; }
    STDMETHODIMP removeNamedItem(BSTR, IXMLDOMNode**) override { return E_NOTIMPL; }
    STDMETHODIMP getQualifiedItem(BSTR, BSTR, IXMLDOMNode**) override { return E_NOTIMPL; }
    STDMETHODIMP removeQualifiedItem(BSTR, BSTR, IXMLDOMNode**) override { return E_NOTIMPL; }
    STDMETHODIMP nextNode(IXMLDOMNode**) override { return E_NOTIMPL; }
    STDMETHODIMP reset() override { return E_NOTIMPL; }
    STDMETHODIMP get__newEnum(IUnknown**) override { return E_NOTIMPL; }

private:
    // Shared ownership: element_ points into this tree, so the map must hold the tree as long as
    // it lives.
    const TreeRef tree_;
    xmlNodePtr const element_;
};

} // namespace

HRESULT NewAttributeMap(const TreeRef& tree, xmlNodePtr element, IXMLDOMNamedNodeMap** out) {
    *out = new (std::nothrow) AttributeMap(tree, element);
    return *out ? S_OK : E_OUTOFMEMORY;
}

} // namespace ce::xml
