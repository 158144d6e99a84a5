// The XML DOM: the document class and the node, list, map, element,
// attribute and parse-error interfaces, each with its operations in the
// documented slot order so that the tables match those of a real DOM.
#pragma once

#include "oaidl.h"
#include "objidl.h"

// Declares the COM contract through which a caller parses, walks and edits an XML tree. A caller
// creates the document by its class id, fills it with load or loadXML, and then moves from node to
// node through lists, attribute maps and links. Documents, elements and attributes extend the
// common node interface, so the tree operations work on each of them, and QueryInterface with the
// matching id leads from a plain node to the specific kind. Results come back through out
// parameters while the HRESULT carries the status. The declaration order is binary layout: moving,
// adding or removing a virtual shifts the slots that callers were compiled against.
EXTERN_C const CLSID CLSID_DOMDocument;

EXTERN_C const IID IID_IXMLDOMNode;
EXTERN_C const IID IID_IXMLDOMDocument;
EXTERN_C const IID IID_IXMLDOMNodeList;
EXTERN_C const IID IID_IXMLDOMNamedNodeMap;
EXTERN_C const IID IID_IXMLDOMAttribute;
EXTERN_C const IID IID_IXMLDOMElement;
EXTERN_C const IID IID_IXMLDOMParseError;

// The numbers are part of the interface: get_nodeType answers them and callers compile them in, so
// existing values must not be renumbered.
typedef enum tagDOMNodeType {
    NODE_INVALID = 0,
    NODE_ELEMENT = 1,
    NODE_ATTRIBUTE = 2,
    NODE_TEXT = 3,
    NODE_CDATA_SECTION = 4,
    NODE_ENTITY_REFERENCE = 5,
    NODE_ENTITY = 6,
    NODE_PROCESSING_INSTRUCTION = 7,
    NODE_COMMENT = 8,
    NODE_DOCUMENT = 9,
    NODE_DOCUMENT_TYPE = 10,
    NODE_DOCUMENT_FRAGMENT = 11,
    NODE_NOTATION = 12,
} DOMNodeType;

// Declared ahead because the interfaces refer to one another in a circle: a node answers a list,
// and the list answers nodes.
struct IXMLDOMNode;
struct IXMLDOMNodeList;
struct IXMLDOMNamedNodeMap;
struct IXMLDOMDocument;
struct IXMLDOMElement;
struct IXMLDOMAttribute;
struct IXMLDOMParseError;
// Node kinds that this platform names but does not describe further.
struct IXMLDOMDocumentType;
// While these types are incomplete, a pointer to one can be held and passed on, but not called
// through or implicitly converted to IXMLDOMNode*. createNode answers a plain IXMLDOMNode*
// instead.
struct IXMLDOMImplementation;
struct IXMLDOMDocumentFragment;
struct IXMLDOMText;
struct IXMLDOMComment;
struct IXMLDOMCDATASection;
struct IXMLDOMProcessingInstruction;
struct IXMLDOMEntityReference;

// IDispatch takes slots 0 to 6, so get_nodeName is slot 7 and the 36 operations here end at slot
// 42. Interfaces derived from this one start their own operations at slot 43; an insertion here
// would move all of those too.
struct IXMLDOMNode : public IDispatch {
    // By COM's rules the caller owns what an out parameter receives: a BSTR is freed with
    // SysFreeString, a VARIANT cleared with VariantClear, and an interface pointer released.
    virtual HRESULT STDMETHODCALLTYPE get_nodeName(BSTR* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_nodeValue(VARIANT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_nodeValue(VARIANT value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_nodeType(DOMNodeType* type) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_parentNode(IXMLDOMNode** parent) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_childNodes(IXMLDOMNodeList** children) = 0;
    // In the XML DOM a missing node is reported as S_FALSE with a null pointer. SUCCEEDED accepts
    // S_FALSE, so the pointer itself has to be tested before use.
    virtual HRESULT STDMETHODCALLTYPE get_firstChild(IXMLDOMNode** child) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_lastChild(IXMLDOMNode** child) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_previousSibling(IXMLDOMNode** sibling) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_nextSibling(IXMLDOMNode** sibling) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_attributes(IXMLDOMNamedNodeMap** attributes) = 0;
    // The reference node travels in a VARIANT so that it can also be left out, in which case the
    // child goes to the end, as with appendChild.
    virtual HRESULT STDMETHODCALLTYPE insertBefore(IXMLDOMNode* child, VARIANT before, IXMLDOMNode** inserted) = 0;
    virtual HRESULT STDMETHODCALLTYPE replaceChild(IXMLDOMNode* child, IXMLDOMNode* old, IXMLDOMNode** replaced) = 0;
    virtual HRESULT STDMETHODCALLTYPE removeChild(IXMLDOMNode* child, IXMLDOMNode** removed) = 0;
    virtual HRESULT STDMETHODCALLTYPE appendChild(IXMLDOMNode* child, IXMLDOMNode** appended) = 0;
    // VARIANT_TRUE is -1, not 1, so a test against TRUE fails for a true answer; compare with
    // VARIANT_FALSE instead.
    virtual HRESULT STDMETHODCALLTYPE hasChildNodes(VARIANT_BOOL* hasChildren) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ownerDocument(IXMLDOMDocument** document) = 0;
    virtual HRESULT STDMETHODCALLTYPE cloneNode(VARIANT_BOOL deep, IXMLDOMNode** clone) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_nodeTypeString(BSTR* type) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_text(BSTR* text) = 0;
    // Replaces the node's content: on an element, existing children give way to a single text.
    virtual HRESULT STDMETHODCALLTYPE put_text(BSTR text) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_specified(VARIANT_BOOL* specified) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_definition(IXMLDOMNode** definition) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_nodeTypedValue(VARIANT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_nodeTypedValue(VARIANT value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_dataType(VARIANT* type) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_dataType(BSTR type) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_xml(BSTR* xml) = 0;
    virtual HRESULT STDMETHODCALLTYPE transformNode(IXMLDOMNode* stylesheet, BSTR* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE selectNodes(BSTR query, IXMLDOMNodeList** matches) = 0;
    virtual HRESULT STDMETHODCALLTYPE selectSingleNode(BSTR query, IXMLDOMNode** match) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_parsed(VARIANT_BOOL* parsed) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_namespaceURI(BSTR* uri) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_prefix(BSTR* prefix) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_baseName(BSTR* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE transformNodeToObject(IXMLDOMNode* stylesheet, VARIANT output) = 0;
};

// Offers two independent ways through the list: by index from 0 up to length - 1, or by the cursor
// that nextNode advances and reset puts back before the first node.
struct IXMLDOMNodeList : public IDispatch {
    virtual HRESULT STDMETHODCALLTYPE get_item(LONG index, IXMLDOMNode** item) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_length(LONG* length) = 0;
    virtual HRESULT STDMETHODCALLTYPE nextNode(IXMLDOMNode** next) = 0;
    virtual HRESULT STDMETHODCALLTYPE reset() = 0;
    virtual HRESULT STDMETHODCALLTYPE get__newEnum(IUnknown** enumerator) = 0;
};

// Shares operation names with IXMLDOMNodeList but not its layout: get_item is slot 10 here and
// slot 7 there, so one interface cannot be cast to the other.
struct IXMLDOMNamedNodeMap : public IDispatch {
    virtual HRESULT STDMETHODCALLTYPE getNamedItem(BSTR name, IXMLDOMNode** item) = 0;
    virtual HRESULT STDMETHODCALLTYPE setNamedItem(IXMLDOMNode* item, IXMLDOMNode** replaced) = 0;
    virtual HRESULT STDMETHODCALLTYPE removeNamedItem(BSTR name, IXMLDOMNode** removed) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_item(LONG index, IXMLDOMNode** item) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_length(LONG* length) = 0;
    virtual HRESULT STDMETHODCALLTYPE getQualifiedItem(BSTR baseName, BSTR namespaceURI, IXMLDOMNode** item) = 0;
    virtual HRESULT STDMETHODCALLTYPE removeQualifiedItem(BSTR baseName, BSTR namespaceURI, IXMLDOMNode** removed) = 0;
    virtual HRESULT STDMETHODCALLTYPE nextNode(IXMLDOMNode** next) = 0;
    virtual HRESULT STDMETHODCALLTYPE reset() = 0;
    virtual HRESULT STDMETHODCALLTYPE get__newEnum(IUnknown** enumerator) = 0;
};

// Reached through the document's get_parseError after a load; an error code of 0 means that the
// parse succeeded.
struct IXMLDOMParseError : public IDispatch {
    virtual HRESULT STDMETHODCALLTYPE get_errorCode(LONG* code) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_url(BSTR* url) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_reason(BSTR* reason) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_srcText(BSTR* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_line(LONG* line) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_linepos(LONG* position) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_filepos(LONG* position) = 0;
};

struct IXMLDOMDocument : public IXMLDOMNode {
    virtual HRESULT STDMETHODCALLTYPE get_doctype(IXMLDOMDocumentType** type) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_implementation(IXMLDOMImplementation** implementation) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_documentElement(IXMLDOMElement** element) = 0;
    virtual HRESULT STDMETHODCALLTYPE putref_documentElement(IXMLDOMElement* element) = 0;
    // The create operations only make a node that belongs to this document; it joins the tree when
    // appendChild, insertBefore or, for an attribute, setAttributeNode places it.
    virtual HRESULT STDMETHODCALLTYPE createElement(BSTR tagName, IXMLDOMElement** element) = 0;
    virtual HRESULT STDMETHODCALLTYPE createDocumentFragment(IXMLDOMDocumentFragment** fragment) = 0;
    virtual HRESULT STDMETHODCALLTYPE createTextNode(BSTR data, IXMLDOMText** text) = 0;
    virtual HRESULT STDMETHODCALLTYPE createComment(BSTR data, IXMLDOMComment** comment) = 0;
    virtual HRESULT STDMETHODCALLTYPE createCDATASection(BSTR data, IXMLDOMCDATASection** section) = 0;
    virtual HRESULT STDMETHODCALLTYPE createProcessingInstruction(BSTR target, BSTR data,
                                                                  IXMLDOMProcessingInstruction** instruction) = 0;
    virtual HRESULT STDMETHODCALLTYPE createAttribute(BSTR name, IXMLDOMAttribute** attribute) = 0;
    virtual HRESULT STDMETHODCALLTYPE createEntityReference(BSTR name, IXMLDOMEntityReference** reference) = 0;
    virtual HRESULT STDMETHODCALLTYPE getElementsByTagName(BSTR tagName, IXMLDOMNodeList** elements) = 0;
    virtual HRESULT STDMETHODCALLTYPE createNode(VARIANT type, BSTR name, BSTR namespaceURI, IXMLDOMNode** node) = 0;
    virtual HRESULT STDMETHODCALLTYPE nodeFromID(BSTR id, IXMLDOMNode** node) = 0;
    // A document that fails to parse can answer S_FALSE, which SUCCEEDED accepts, so check the
    // loaded flag as well and ask get_parseError for the reason.
    virtual HRESULT STDMETHODCALLTYPE load(VARIANT source, VARIANT_BOOL* loaded) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_readyState(LONG* state) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_parseError(IXMLDOMParseError** error) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_url(BSTR* url) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_async(VARIANT_BOOL* async) = 0;
    // Set before load: with asynchronous loading on, load may return before the tree is complete,
    // and get_readyState tells when it is.
    virtual HRESULT STDMETHODCALLTYPE put_async(VARIANT_BOOL async) = 0;
    virtual HRESULT STDMETHODCALLTYPE abort() = 0;
    // Takes the XML text itself, whereas load takes a source such as a path or a stream.
    virtual HRESULT STDMETHODCALLTYPE loadXML(BSTR xml, VARIANT_BOOL* loaded) = 0;
    virtual HRESULT STDMETHODCALLTYPE save(VARIANT destination) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_validateOnParse(VARIANT_BOOL* validate) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_validateOnParse(VARIANT_BOOL validate) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_resolveExternals(VARIANT_BOOL* resolve) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_resolveExternals(VARIANT_BOOL resolve) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_preserveWhiteSpace(VARIANT_BOOL* preserve) = 0;
    // Takes effect during parsing, so it has to be set before load or loadXML to keep white space
    // in the tree.
    virtual HRESULT STDMETHODCALLTYPE put_preserveWhiteSpace(VARIANT_BOOL preserve) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_onreadystatechange(VARIANT handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ondataavailable(VARIANT handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ontransformnode(VARIANT handler) = 0;
};

struct IXMLDOMElement : public IXMLDOMNode {
    virtual HRESULT STDMETHODCALLTYPE get_tagName(BSTR* tagName) = 0;
    // The value is a VARIANT so that an absent attribute (a null VARIANT) can be told from one
    // whose text is empty.
    virtual HRESULT STDMETHODCALLTYPE getAttribute(BSTR name, VARIANT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE setAttribute(BSTR name, VARIANT value) = 0;
    virtual HRESULT STDMETHODCALLTYPE removeAttribute(BSTR name) = 0;
    virtual HRESULT STDMETHODCALLTYPE getAttributeNode(BSTR name, IXMLDOMAttribute** attribute) = 0;
    virtual HRESULT STDMETHODCALLTYPE setAttributeNode(IXMLDOMAttribute* attribute, IXMLDOMAttribute** replaced) = 0;
    virtual HRESULT STDMETHODCALLTYPE removeAttributeNode(IXMLDOMAttribute* attribute, IXMLDOMAttribute** removed) = 0;
    // Same signature as the document's operation but another slot, 50 here against 55 there, so
    // the call must go through the right interface type.
    virtual HRESULT STDMETHODCALLTYPE getElementsByTagName(BSTR tagName, IXMLDOMNodeList** elements) = 0;
    virtual HRESULT STDMETHODCALLTYPE normalize() = 0;
};

// An attribute is a node reached through its element's map or getAttributeNode; it is not among
// the element's children, so a walk by get_firstChild and get_nextSibling does not meet it.
struct IXMLDOMAttribute : public IXMLDOMNode {
    virtual HRESULT STDMETHODCALLTYPE get_name(BSTR* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_value(VARIANT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_value(VARIANT value) = 0;
};
