// The node operations shared by the document and every other node, and the
// objects of the nodes other than the document: attributes, and the rest
// (elements also answer IXMLDOMElement).
#include "xml/dom.h"

#include "utf/conversion.h"

#include <iterator>
#include <new>

namespace ce::xml {

namespace {

// Hands out the node, or S_FALSE with null when there is none.
HRESULT Wrap(const NodeRef& from, xmlNodePtr node, IXMLDOMNode** out) {
    // Tested here because NewNode writes through the pointer without a test of its own.
    if (!out) return E_INVALIDARG;
    return NewNode(from.tree, node, out);
}

// Sets the type to VT_BSTR only once the string exists, so a failed allocation leaves the variant
// VT_EMPTY. The caller must have checked the pointer, and whatever the variant held before is
// overwritten, not released.
HRESULT ValueVariant(xmlNodePtr node, VARIANT* value) {
    VariantInit(value);
    std::string text;
    // No value differs from an empty one: an attribute written as a="" has a value and yields an
    // empty VT_BSTR with S_OK.
    if (!NodeValue(node, text)) {
        value->vt = VT_NULL;
        return S_FALSE;
    }
    HRESULT hr = NewBstr(text, &value->bstrVal);
    if (SUCCEEDED(hr)) value->vt = VT_BSTR;
    return hr;
}

// The node of a tree that an object stands for.
template <class Base>
class NodeObject : public NodeMethods<Base> {
public:
    NodeObject(TreeRef tree, xmlNodePtr node) : tree_(std::move(tree)), node_(node) {}

protected:
    // The shared NodeMethods reach the tree and the node through this call, so they need not know
    // how an object stores them.
    NodeRef Here() override { return {tree_, node_}; }

    // Both members are const: an object stands for the same node all its life, and its tree stays
    // alive at least as long.
    const TreeRef tree_;
    xmlNodePtr const node_;
};

// An attribute node.
class DomAttribute final : public NodeObject<IXMLDOMAttribute> {
public:
    using NodeObject::NodeObject;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        static const InterfaceEntry kInterfaces[] = {
            {&IID_IUnknown, NODE_INVALID},
            {&IID_IDispatch, NODE_INVALID},
            {&IID_IXMLDOMNode, NODE_INVALID},
            {&IID_IXMLDOMAttribute, NODE_INVALID},
        };
        // The type can be a constant, since this class is made just for nodes that NewNode saw to
        // be attributes or that FindAttribute returned.
        return AnswerFromTable(kInterfaces, std::size(kInterfaces), NODE_ATTRIBUTE, riid, ppv);
    }

    // IXMLDOMAttribute
    STDMETHODIMP get_name(BSTR* name) override { return get_nodeName(name); }
    // NodeValue succeeds for every attribute node, so this never takes the VT_NULL path of
    // get_nodeValue.
    STDMETHODIMP get_value(VARIANT* value) override { return get_nodeValue(value); }
    STDMETHODIMP put_value(VARIANT) override { return E_NOTIMPL; }
};

// Any other node; an element also answers IXMLDOMElement.
class DomNode final : public NodeObject<IXMLDOMElement> {
public:
    using NodeObject::NodeObject;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        static const InterfaceEntry kInterfaces[] = {
            {&IID_IUnknown, NODE_INVALID},
            {&IID_IDispatch, NODE_INVALID},
            {&IID_IXMLDOMNode, NODE_INVALID},
            {&IID_IXMLDOMElement, NODE_ELEMENT},
        };
        // The node's own type is passed along with the table, whose last row asks for
        // NODE_ELEMENT; a text or comment node therefore does not answer IXMLDOMElement although
        // the class derives from it.
        return AnswerFromTable(kInterfaces, std::size(kInterfaces), NodeType(node_), riid, ppv);
    }

    // IXMLDOMElement
    STDMETHODIMP get_tagName(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP getAttribute(BSTR name, VARIANT* value) override;
    STDMETHODIMP setAttribute(BSTR, VARIANT) override { return E_NOTIMPL; }
    STDMETHODIMP removeAttribute(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP getAttributeNode(BSTR name, IXMLDOMAttribute** attribute) override;
    STDMETHODIMP setAttributeNode(IXMLDOMAttribute*, IXMLDOMAttribute**) override { return E_NOTIMPL; }
    STDMETHODIMP removeAttributeNode(IXMLDOMAttribute*, IXMLDOMAttribute**) override { return E_NOTIMPL; }
    STDMETHODIMP getElementsByTagName(BSTR, IXMLDOMNodeList**) override { return E_NOTIMPL; }
    STDMETHODIMP normalize() override { return E_NOTIMPL; }
};

// A missing attribute answers S_FALSE with VT_NULL.
STDMETHODIMP DomNode::getAttribute(BSTR name, VARIANT* value) {
    if (!value || !name) return E_INVALIDARG;
    // The name is matched as written, prefix included: "p:id" finds an attribute with prefix p and
    // local name id, not a plain id.
    xmlNodePtr attribute = FindAttribute(*tree_, node_, ToUtf8(name));
    if (!attribute) {
        // ValueVariant is not reached on this path, so the variant has to be initialised here.
        VariantInit(value);
        value->vt = VT_NULL;
        return S_FALSE;
    }
    return ValueVariant(attribute, value);
}

// A missing attribute answers S_FALSE with null.
STDMETHODIMP DomNode::getAttributeNode(BSTR name, IXMLDOMAttribute** attribute) {
    if (!attribute || !name) return E_INVALIDARG;
    *attribute = nullptr;
    xmlNodePtr found = FindAttribute(*tree_, node_, ToUtf8(name));
    // The object is built directly below, not through NewNode, because the caller wants an
    // IXMLDOMAttribute pointer.
    if (!found) return S_FALSE;
    *attribute = new (std::nothrow) DomAttribute(tree_, found);
    return *attribute ? S_OK : E_OUTOFMEMORY;
}

} // namespace

// Makes a new object on each call, so two requests for one node give two objects, and comparing
// their pointers does not tell whether the node is the same. A null node is a normal input, which
// lets callers pass on a failed lookup unchecked.
HRESULT NewNode(const TreeRef& tree, xmlNodePtr node, IXMLDOMNode** out) {
    *out = nullptr;
    if (!node) return S_FALSE;
    // Everything but an attribute becomes a DomNode, even the document node when it is reached as
    // the parent of the root element.
    if (node->type == XML_ATTRIBUTE_NODE)
        *out = new (std::nothrow) DomAttribute(tree, node);
    else
        *out = new (std::nothrow) DomNode(tree, node);
    return *out ? S_OK : E_OUTOFMEMORY;
}

// The caller must pass an element or null: the node's type is not checked here.
HRESULT NewElement(const TreeRef& tree, xmlNodePtr element, IXMLDOMElement** out) {
    *out = nullptr;
    if (!element) return S_FALSE;
    *out = new (std::nothrow) DomNode(tree, element);
    return *out ? S_OK : E_OUTOFMEMORY;
}

template <class Base>
STDMETHODIMP NodeMethods<Base>::get_nodeName(BSTR* name) {
    if (!name) return E_INVALIDARG;
    return NewBstr(NodeName(Here().node), name);
}

// Elements, the document and the document type have no value: S_FALSE with
// VT_NULL.
template <class Base>
STDMETHODIMP NodeMethods<Base>::get_nodeValue(VARIANT* value) {
    if (!value) return E_INVALIDARG;
    // ValueVariant initialises the variant itself, so the caller's variant needs no preparation.
    return ValueVariant(Here().node, value);
}

template <class Base>
STDMETHODIMP NodeMethods<Base>::get_nodeType(DOMNodeType* type) {
    if (!type) return E_INVALIDARG;
    *type = NodeType(Here().node);
    return S_OK;
}

template <class Base>
STDMETHODIMP NodeMethods<Base>::get_parentNode(IXMLDOMNode** parent) {
    NodeRef here = Here();
    // Wrap checks the out pointer and turns a missing parent into S_FALSE with null; the same
    // holds for get_firstChild and get_nextSibling.
    return Wrap(here, ParentNode(here.node), parent);
}

template <class Base>
STDMETHODIMP NodeMethods<Base>::get_childNodes(IXMLDOMNodeList** children) {
    if (!children) return E_INVALIDARG;
    NodeRef here = Here();
    // A node without children gives an empty list and S_OK, not S_FALSE. The list owns its vector
    // of nodes, so it does not call ChildNodes again.
    return NewNodeList(here.tree, ChildNodes(here.node), children);
}

template <class Base>
STDMETHODIMP NodeMethods<Base>::get_firstChild(IXMLDOMNode** child) {
    NodeRef here = Here();
    return Wrap(here, FirstChild(here.node), child);
}

template <class Base>
STDMETHODIMP NodeMethods<Base>::get_nextSibling(IXMLDOMNode** sibling) {
    NodeRef here = Here();
    return Wrap(here, NextSibling(here.node), sibling);
}

// Only elements have an attribute map; other nodes answer S_FALSE with null.
template <class Base>
STDMETHODIMP NodeMethods<Base>::get_attributes(IXMLDOMNamedNodeMap** attributes) {
    if (!attributes) return E_INVALIDARG;
    *attributes = nullptr;
    NodeRef here = Here();
    // An element without attributes passes this test and gets an empty map with S_OK.
    if (here.node->type != XML_ELEMENT_NODE) return S_FALSE;
    return NewAttributeMap(here.tree, here.node, attributes);
}

// Empty text is an empty BSTR, not a null one.
template <class Base>
STDMETHODIMP NodeMethods<Base>::get_text(BSTR* text) {
    if (!text) return E_INVALIDARG;
    NodeRef here = Here();
    return NewBstr(NodeText(*here.tree, here.node), text);
}

template <class Base>
STDMETHODIMP NodeMethods<Base>::selectNodes(BSTR query, IXMLDOMNodeList** matches) {
    if (!matches) return E_INVALIDARG;
    *matches = nullptr;
    NodeRef here = Here();
    std::vector<xmlNodePtr> found;
    // The query is evaluated with this object's node as context, so a relative path starts here.
    HRESULT hr = Select(*here.tree, here.node, query, found);
    if (FAILED(hr)) return hr;
    // No match is a success with an empty list, unlike selectSingleNode, which answers S_FALSE.
    return NewNodeList(here.tree, std::move(found), matches);
}

// The first match in document order; S_FALSE with null when none.
template <class Base>
STDMETHODIMP NodeMethods<Base>::selectSingleNode(BSTR query, IXMLDOMNode** match) {
    if (!match) return E_INVALIDARG;
    *match = nullptr;
    NodeRef here = Here();
    std::vector<xmlNodePtr> found;
    HRESULT hr = Select(*here.tree, here.node, query, found);
    if (FAILED(hr)) return hr;
    // Taking the front is right only because Select sorts its matches into document order. The
    // whole selection is evaluated even though one node is used.
    return NewNode(here.tree, found.empty() ? nullptr : found.front(), match);
}

// The member templates are defined in this source file, so they must be instantiated here for each
// base interface; a new base needs its own line or its users will not link.
template class NodeMethods<IXMLDOMElement>;
template class NodeMethods<IXMLDOMAttribute>;
template class NodeMethods<IXMLDOMDocument>;

} // namespace ce::xml
