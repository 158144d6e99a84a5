// What the XML DOM's objects share: the parsed tree they look into, the
// navigation and text rules of its nodes, selection, parsing, and the common
// base of every DOM object.
//
// A tree never changes once parsed. A document holds its current tree; every
// node, list and map holds the tree it came from, so it stays valid after its
// document is released or has loaded another file.
#pragma once

#include <msxml2.h>
#include <ole2.h>

#include "com/com.h"

#include <libxml/tree.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ce::xml {

// The namespace declarations of one element as attribute nodes of their own
// (libxml2 keeps declarations apart from attributes), each with the number
// of the element's other attributes that precede it in the start tag.
struct Declaration {
    xmlNodePtr attribute;
    std::size_t position;
};
using Declarations = std::unordered_map<xmlNodePtr, std::vector<Declaration>>;

// Where each element's declarations stood in its start tag, noted while
// parsing: for each of them in order, how many other attributes came first.
using DeclarationOrder = std::unordered_map<xmlNodePtr, std::vector<std::size_t>>;

// One parsed document. `preserveWhiteSpace` is the setting it was parsed
// with: without it, white-space-only text is gone (each place where some was
// reads as one space between the texts around it) and node texts are
// trimmed (except under xml:space="preserve").
struct Tree {
    Tree(xmlDocPtr parsed, bool preserve, Declarations made = {})
        : doc(parsed), preserveWhiteSpace(preserve), declarations(std::move(made)) {}
    ~Tree();
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    xmlDocPtr const doc;
    bool const preserveWhiteSpace;
    Declarations const declarations;
};
using TreeRef = std::shared_ptr<const Tree>;

// Why and where a load failed. `code` is S_OK after a successful load.
struct ParseFailure {
    HRESULT code = S_OK;
    std::u16string reason;
    LONG line = 0;
    LONG linePosition = 0;
};

// A document without content, as a new document object has.
TreeRef EmptyTree();

// Parsing. Both answer the tree, or null with `failure` filled in. A file is
// read from the local file system only; its byte-order mark, when there is
// one, decides its encoding over the declaration. Text is parsed as the
// UTF-16 it is, whatever its declaration names, as long as that name is an
// encoding this parser knows.
TreeRef ParseFile(std::u16string_view path, bool preserveWhiteSpace, ParseFailure& failure);
TreeRef ParseText(std::u16string_view text, bool preserveWhiteSpace, ParseFailure& failure);

// The positions, among the other attributes, of the namespace declarations
// in the start tag that ends just before `end` (at its ">" or "/>"); the
// tag's "<" is the nearest one before, no earlier than `begin`.
std::vector<std::size_t> DeclarationPositions(const xmlChar* begin, const xmlChar* end);
// The attribute nodes of every element's declarations, placed as `order`
// says (after the other attributes where it says nothing).
Declarations MakeDeclarations(xmlDocPtr doc, const DeclarationOrder& order);

// Silences libxml2's own error output on the calling thread and makes the
// process-wide settings once: called before any libxml2 work.
void PrepareLibrary();

// Navigation over the nodes the DOM shows: the document, its document type,
// elements, attributes, text, CDATA, comments, processing instructions.
// Each answers null where there is no such node.
bool IsShown(xmlNodePtr node);
DOMNodeType NodeType(xmlNodePtr node);
xmlNodePtr FirstChild(xmlNodePtr node);
xmlNodePtr NextSibling(xmlNodePtr node);
xmlNodePtr ParentNode(xmlNodePtr node);
xmlDocPtr OwnerDocument(xmlNodePtr node);
// The children that FirstChild and NextSibling walk.
std::vector<xmlNodePtr> ChildNodes(xmlNodePtr node);
// An element's attributes, its namespace declarations among them, in the
// order of its start tag.
std::vector<xmlNodePtr> Attributes(const Tree& tree, xmlNodePtr element);
// The attribute named exactly `name` (prefix included; "xmlns:p" or "xmlns"
// for a declaration), or null.
xmlNodePtr FindAttribute(const Tree& tree, xmlNodePtr element, std::string_view name);

// Where parsing dropped white-space-only text, as marks in the _private of
// the nodes around: some stood just before this node, or after the last of
// its children. Such a place reads as one space between the texts around it.
constexpr std::uintptr_t kSpaceBefore = 1;
constexpr std::uintptr_t kSpaceAtEnd = 2;
void MarkDroppedSpace(xmlNodePtr node, std::uintptr_t mark);
bool HasDroppedSpace(xmlNodePtr node, std::uintptr_t mark);

// Whether the nearest element at or around the node says
// xml:space="preserve".
bool UnderSpacePreserve(xmlNodePtr node);

// The node's name as the DOM gives it ("#text", "#document", ...).
std::string NodeName(xmlNodePtr node);
// The value of an attribute, text, CDATA, comment or instruction; false for
// kinds that have none.
bool NodeValue(xmlNodePtr node, std::string& value);
// The text of the node and everything under it, trimmed of outer white
// space unless the tree, or an xml:space="preserve" around the node,
// preserves white space.
std::string NodeText(const Tree& tree, xmlNodePtr node);

// The nodes that `query` selects from `context`, in document order. A
// failure code for an empty, malformed or non-node-set query.
HRESULT Select(const Tree& tree, xmlNodePtr context, BSTR query, std::vector<xmlNodePtr>& matches);

// A new BSTR holding UTF-8 text: S_OK, or E_OUTOFMEMORY with null.
HRESULT NewBstr(std::string_view text, BSTR* out);

// The DOM objects. Each answers S_OK with the new object, or S_FALSE with
// null when there is no node to wrap (NewNode with null).
HRESULT NewNode(const TreeRef& tree, xmlNodePtr node, IXMLDOMNode** out);
HRESULT NewElement(const TreeRef& tree, xmlNodePtr element, IXMLDOMElement** out);
HRESULT NewNodeList(const TreeRef& tree, std::vector<xmlNodePtr> nodes, IXMLDOMNodeList** out);
HRESULT NewAttributeMap(const TreeRef& tree, xmlNodePtr element, IXMLDOMNamedNodeMap** out);
HRESULT NewParseError(const ParseFailure& failure, IXMLDOMParseError** out);

// An interface an object answers QueryInterface for; every one of them is
// the object's single table pointer. `onlyFor` restricts the entry to nodes
// of that kind (NODE_INVALID: every node).
struct InterfaceEntry {
    const IID* iid;
    DOMNodeType onlyFor;
};

// The reference count, live-object count and IDispatch of every DOM object;
// QueryInterface answers from the object's table.
template <class Interface>
class DomObject : public Interface {
public:
    virtual ~DomObject() = default;

    STDMETHODIMP_(ULONG) AddRef() override { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }
    STDMETHODIMP_(ULONG) Release() override {
        ULONG left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) delete this;
        return left;
    }

    // IDispatch: this DOM is used through its tables only.
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

protected:
    HRESULT AnswerFromTable(const InterfaceEntry* table, std::size_t count, DOMNodeType kind, REFIID riid, void** ppv) {
        if (!ppv) return E_POINTER;
        for (std::size_t i = 0; i < count; ++i) {
            if (*table[i].iid != riid) continue;
            if (table[i].onlyFor != NODE_INVALID && table[i].onlyFor != kind) break;
            *ppv = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }

private:
    std::atomic<ULONG> references_{1};
    ce::com::LiveObject live_;
};

// The node a node object stands for, with the tree that keeps it valid.
struct NodeRef {
    TreeRef tree;
    xmlNodePtr node;
};

// Every IXMLDOMNode operation, for the document and for the other nodes;
// `Here` names the node.
template <class Base>
class NodeMethods : public DomObject<Base> {
public:
    STDMETHODIMP get_nodeName(BSTR* name) override;
    STDMETHODIMP get_nodeValue(VARIANT* value) override;
    STDMETHODIMP put_nodeValue(VARIANT) override { return E_NOTIMPL; }
    STDMETHODIMP get_nodeType(DOMNodeType* type) override;
    STDMETHODIMP get_parentNode(IXMLDOMNode** parent) override;
    STDMETHODIMP get_childNodes(IXMLDOMNodeList** children) override;
    STDMETHODIMP get_firstChild(IXMLDOMNode** child) override;
    STDMETHODIMP get_lastChild(IXMLDOMNode**) override { return E_NOTIMPL; }
    STDMETHODIMP get_previousSibling(IXMLDOMNode**) override { return E_NOTIMPL; }
    STDMETHODIMP get_nextSibling(IXMLDOMNode** sibling) override;
    STDMETHODIMP get_attributes(IXMLDOMNamedNodeMap** attributes) override;
    STDMETHODIMP insertBefore(IXMLDOMNode*, VARIANT, IXMLDOMNode**) override { return E_NOTIMPL; }
    STDMETHODIMP replaceChild(IXMLDOMNode*, IXMLDOMNode*, IXMLDOMNode**) override { return E_NOTIMPL; }
    STDMETHODIMP removeChild(IXMLDOMNode*, IXMLDOMNode**) override { return E_NOTIMPL; }
    STDMETHODIMP appendChild(IXMLDOMNode*, IXMLDOMNode**) override { return E_NOTIMPL; }
    STDMETHODIMP hasChildNodes(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP get_ownerDocument(IXMLDOMDocument**) override { return E_NOTIMPL; }
    STDMETHODIMP cloneNode(VARIANT_BOOL, IXMLDOMNode**) override { return E_NOTIMPL; }
    STDMETHODIMP get_nodeTypeString(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_text(BSTR* text) override;
    STDMETHODIMP put_text(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP get_specified(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP get_definition(IXMLDOMNode**) override { return E_NOTIMPL; }
    STDMETHODIMP get_nodeTypedValue(VARIANT*) override { return E_NOTIMPL; }
    STDMETHODIMP put_nodeTypedValue(VARIANT) override { return E_NOTIMPL; }
    STDMETHODIMP get_dataType(VARIANT*) override { return E_NOTIMPL; }
    STDMETHODIMP put_dataType(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP get_xml(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP transformNode(IXMLDOMNode*, BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP selectNodes(BSTR query, IXMLDOMNodeList** matches) override;
    STDMETHODIMP selectSingleNode(BSTR query, IXMLDOMNode** match) override;
    STDMETHODIMP get_parsed(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP get_namespaceURI(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_prefix(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_baseName(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP transformNodeToObject(IXMLDOMNode*, VARIANT) override { return E_NOTIMPL; }

protected:
    virtual NodeRef Here() = 0;
};

extern template class NodeMethods<IXMLDOMElement>;
extern template class NodeMethods<IXMLDOMAttribute>;
extern template class NodeMethods<IXMLDOMDocument>;

} // namespace ce::xml
