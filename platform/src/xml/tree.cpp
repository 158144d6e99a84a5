// Navigation, names, values, texts and selection over a parsed tree.
#include "xml/dom.h"

#include "core/errors.h"
#include "utf/conversion.h"

#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace ce::xml {

namespace {

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Returns a view into the caller's characters, valid only while they are. " a b\n" gives "a b":
// white space inside stays.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsXmlSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsXmlSpace(text.back())) text.remove_suffix(1);
    return text;
}

// A null libxml2 string reads as empty, so callers can build strings from it without a test.
const char* Chars(const xmlChar* text) { return text ? reinterpret_cast<const char*>(text) : ""; }

// Kinds whose children the DOM shows.
bool HasShownChildren(xmlNodePtr node) {
    // The document type is left out: without this, comments inside an internal DTD would show up
    // as its children.
    switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE:
    case XML_DOCUMENT_NODE:
    case XML_DOCUMENT_FRAG_NODE: return true;
    default: return false;
    }
}

// Returns the node itself when it is shown, otherwise the next shown one after it, or null at the
// end.
xmlNodePtr FirstShown(xmlNodePtr node) {
    while (node && !IsShown(node)) node = node->next;
    return node;
}

// Text and CDATA under `node`, in document order, appended to `out`.
void AppendText(xmlNodePtr node, std::string& out) {
    for (xmlNodePtr child = FirstChild(node); child; child = NextSibling(child)) {
        // Comments and processing instructions add nothing to the text.
        if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE)
            out += Chars(child->content);
        else if (child->type == XML_ELEMENT_NODE)
            AppendText(child, out);
    }
}

// A piece of an element's text: a text or CDATA node's text, or one space
// where parsing dropped white-space-only text between two others.
struct Piece {
    std::string text;
    // Stops the trimming in NodeText: white space in a CDATA piece, and beyond it, is kept.
    bool cdata;
};

void AppendSpace(std::vector<Piece>& pieces, bool& spacePending) {
    // The space is written only when another piece follows it, and only between pieces: with "a"
    // collected and a space pending, the arrival of "b" gives "a", " ", "b". With nothing
    // collected yet, the pending space is just forgotten.
    if (spacePending && !pieces.empty()) pieces.push_back({" ", false});
    spacePending = false;
}

// The pieces under `node`, in document order; a dropped place right after
// another (or at the start) adds nothing.
void AppendPieces(xmlNodePtr node, std::vector<Piece>& pieces, bool& spacePending) {
    // Walks the raw child list, not FirstChild and NextSibling, because a hidden node can carry a
    // space mark too; the mark must be read before the node is skipped.
    for (xmlNodePtr child = node->children; child; child = child->next) {
        if (HasDroppedSpace(child, kSpaceBefore)) spacePending = true;
        if (!IsShown(child)) continue;
        if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
            AppendSpace(pieces, spacePending);
            pieces.push_back({Chars(child->content), child->type == XML_CDATA_SECTION_NODE});
        } else if (child->type == XML_ELEMENT_NODE) {
            // The pending flag is shared with the recursion, so a space dropped between two
            // elements is written when the second one's first text is met: "x" and "y" become "x
            // y".
            AppendPieces(child, pieces, spacePending);
        }
    }
    // Read after the children because this mark stands for space behind the last child. If no text
    // follows, the space is never written.
    if (HasDroppedSpace(node, kSpaceAtEnd)) spacePending = true;
}

// Keeps libxml2 from reporting query errors itself; Select reads them from the context's
// lastError.
void SilentXPathError(void*, xmlErrorPtr) {}

} // namespace

bool IsShown(xmlNodePtr node) {
    switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE:
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_PI_NODE:
    case XML_COMMENT_NODE:
    case XML_DOCUMENT_NODE:
    case XML_DOCUMENT_FRAG_NODE:
    case XML_DTD_NODE: return true;
    default: return false;
    }
}

DOMNodeType NodeType(xmlNodePtr node) {
    switch (node->type) {
    case XML_ELEMENT_NODE: return NODE_ELEMENT;
    case XML_ATTRIBUTE_NODE: return NODE_ATTRIBUTE;
    case XML_TEXT_NODE: return NODE_TEXT;
    case XML_CDATA_SECTION_NODE: return NODE_CDATA_SECTION;
    case XML_PI_NODE: return NODE_PROCESSING_INSTRUCTION;
    case XML_COMMENT_NODE: return NODE_COMMENT;
    case XML_DOCUMENT_NODE: return NODE_DOCUMENT;
    case XML_DOCUMENT_FRAG_NODE: return NODE_DOCUMENT_FRAGMENT;
    case XML_DTD_NODE: return NODE_DOCUMENT_TYPE;
    default: return NODE_INVALID;
    }
}

// Null for childless kinds as well as for kinds whose children the DOM hides.
xmlNodePtr FirstChild(xmlNodePtr node) { return HasShownChildren(node) ? FirstShown(node->children) : nullptr; }

// Attributes are not siblings of one another in the DOM.
xmlNodePtr NextSibling(xmlNodePtr node) { return node->type == XML_ATTRIBUTE_NODE ? nullptr : FirstShown(node->next); }

// Attributes and the document have no parent.
xmlNodePtr ParentNode(xmlNodePtr node) {
    if (node->type == XML_ATTRIBUTE_NODE || node->type == XML_DOCUMENT_NODE) return nullptr;
    return node->parent;
}

xmlDocPtr OwnerDocument(xmlNodePtr node) {
    return node->type == XML_DOCUMENT_NODE ? reinterpret_cast<xmlDocPtr>(node) : node->doc;
}

std::vector<xmlNodePtr> ChildNodes(xmlNodePtr node) {
    std::vector<xmlNodePtr> children;
    // Hidden kinds are left out, so positions in this vector are DOM positions, not places in
    // libxml2's list.
    for (xmlNodePtr child = FirstChild(node); child; child = NextSibling(child)) children.push_back(child);
    return children;
}

// Merges the element's namespace declarations, which libxml2 keeps apart, back among its
// attributes. A declaration's position is the number of ordinary attributes before it: with a,
// xmlns:p and b in the tag, xmlns:p has position 1, so it goes out after a and before b. The merge
// relies on the declarations being sorted by position.
std::vector<xmlNodePtr> Attributes(const Tree& tree, xmlNodePtr element) {
    std::vector<xmlNodePtr> attributes;
    if (element->type != XML_ELEMENT_NODE) return attributes;
    auto declared = tree.declarations.find(element);
    // Without an entry for the element, both iterators end up equal and the declaration loops do
    // nothing.
    auto declaration =
        declared != tree.declarations.end() ? declared->second.begin() : std::vector<Declaration>::const_iterator();
    auto declarationsEnd = declared != tree.declarations.end() ? declared->second.end() : declaration;
    std::size_t others = 0;
    for (xmlAttrPtr a = element->properties; a; a = a->next, ++others) {
        for (; declaration != declarationsEnd && declaration->position <= others; ++declaration)
            attributes.push_back(declaration->attribute);
        attributes.push_back(reinterpret_cast<xmlNodePtr>(a));
    }
    // Declarations behind the last attribute, or all of them when the element has no other
    // attributes.
    for (; declaration != declarationsEnd; ++declaration) attributes.push_back(declaration->attribute);
    return attributes;
}

// Compares prefixes as text, not namespace URIs, so another prefix bound to the same URI does not
// match.
xmlNodePtr FindAttribute(const Tree& tree, xmlNodePtr element, std::string_view name) {
    for (xmlNodePtr a : Attributes(tree, element)) {
        std::string_view rest = name;
        if (a->ns && a->ns->prefix) {
            std::string_view prefix = Chars(a->ns->prefix);
            // For "p:id" and prefix p, the character after the prefix is the colon and "id"
            // remains. A name that is just "p" yields an empty substring here and is passed over.
            if (!rest.starts_with(prefix) || rest.substr(prefix.size(), 1) != ":") continue;
            rest.remove_prefix(prefix.size() + 1);
        }
        if (rest == Chars(a->name)) return a;
    }
    return nullptr;
}

void MarkDroppedSpace(xmlNodePtr node, std::uintptr_t mark) {
    // The marks are bits in the node's _private field, joined with OR since one element can have
    // both: space dropped before it and space dropped after its last child.
    node->_private = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(node->_private) | mark);
}

bool HasDroppedSpace(xmlNodePtr node, std::uintptr_t mark) {
    return (reinterpret_cast<std::uintptr_t>(node->_private) & mark) != 0;
}

// Text, attributes and other nodes take the setting of their nearest enclosing element; the
// document has none and gives false.
bool UnderSpacePreserve(xmlNodePtr node) {
    while (node && node->type != XML_ELEMENT_NODE) node = node->parent;
    // xmlNodeGetSpacePreserve also looks at ancestors and answers -1 when none sets xml:space, so
    // the result must be compared with 1.
    return node && xmlNodeGetSpacePreserve(node) == 1;
}

std::string NodeName(xmlNodePtr node) {
    switch (node->type) {
    case XML_TEXT_NODE: return "#text";
    case XML_CDATA_SECTION_NODE: return "#cdata-section";
    case XML_COMMENT_NODE: return "#comment";
    case XML_DOCUMENT_NODE: return "#document";
    case XML_DOCUMENT_FRAG_NODE: return "#document-fragment";
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE:
        if (node->ns && node->ns->prefix) return std::string(Chars(node->ns->prefix)) + ":" + Chars(node->name);
        return Chars(node->name);
    // For a processing instruction this is its target, for a document type its name.
    default: return Chars(node->name);
    }
}

// Returns false, leaving the string untouched, for kinds without a value; an empty value still
// returns true.
bool NodeValue(xmlNodePtr node, std::string& value) {
    switch (node->type) {
    case XML_ATTRIBUTE_NODE:
        // AppendText only appends, so earlier contents must go first.
        value.clear();
        AppendText(node, value);
        return true;
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE: value = Chars(node->content); return true;
    default: return false;
    }
}

// Nodes with a value give that value; the others give the text of everything beneath them.
// Trimming touches only the two ends: the pieces "x ", " " and " y" join to an x and a y with
// three spaces between them.
std::string NodeText(const Tree& tree, xmlNodePtr node) {
    std::string text;
    if (NodeValue(node, text)) {
        if (node->type != XML_CDATA_SECTION_NODE && !tree.preserveWhiteSpace && !UnderSpacePreserve(node))
            text = Trimmed(text);
        return text;
    }
    std::vector<Piece> pieces;
    bool spacePending = false;
    AppendPieces(node, pieces, spacePending);
    // White space at either end is trimmed from text, never from CDATA.
    if (!tree.preserveWhiteSpace && !UnderSpacePreserve(node)) {
        // Goes on to the next piece when trimming leaves one empty: "  " followed by " a" becomes
        // "" and "a". The loop after this does the same from the back.
        for (auto piece = pieces.begin(); piece != pieces.end() && !piece->cdata; ++piece) {
            const std::size_t first = piece->text.find_first_not_of(" \t\r\n");
            piece->text.erase(0, first == std::string::npos ? piece->text.size() : first);
            if (!piece->text.empty()) break;
        }
        for (auto piece = pieces.rbegin(); piece != pieces.rend() && !piece->cdata; ++piece) {
            const std::size_t last = piece->text.find_last_not_of(" \t\r\n");
            piece->text.erase(last == std::string::npos ? 0 : last + 1);
            if (!piece->text.empty()) break;
        }
    }
    for (const Piece& piece : pieces) text += piece.text;
    return text;
}

// On success the matches are in document order, and there may be none. On failure the vector is
// empty.
HRESULT Select(const Tree& tree, xmlNodePtr context, BSTR query, std::vector<xmlNodePtr>& matches) {
    matches.clear();
    std::string path = ToUtf8(query);
    if (Trimmed(path).empty()) return E_FAIL;
    // The error handlers it sets are per thread, so it has to run on the thread that evaluates the
    // query.
    PrepareLibrary();
    xmlXPathContextPtr xpath = xmlXPathNewContext(tree.doc);
    if (!xpath) return E_OUTOFMEMORY;
    xpath->error = SilentXPathError;
    xpath->node = context;
    HRESULT hr = S_OK;
    xmlXPathObjectPtr result = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(path.c_str()), xpath);
    // A null result means the expression could not be evaluated. One that yields a number, string
    // or boolean, such as count(*), fails too, as there are no nodes to return.
    if (!result)
        hr = HresultFromXmlError(xpath->lastError.code);
    else if (result->type != XPATH_NODESET)
        hr = E_FAIL;
    else if (xmlNodeSetPtr set = result->nodesetval) {
        // A libxml2 node set is in no promised order, and selectSingleNode takes the first match.
        xmlXPathNodeSetSort(set);
        for (int i = 0; i < set->nodeNr; ++i)
            if (IsShown(set->nodeTab[i])) matches.push_back(set->nodeTab[i]);
    }
    // The result may be null here, which xmlXPathFreeObject accepts.
    xmlXPathFreeObject(result);
    xmlXPathFreeContext(xpath);
    return hr;
}

// ASCII, the usual case of names and values, is widened in place.
HRESULT NewBstr(std::string_view text, BSTR* out) {
    // Each ASCII byte becomes exactly one UTF-16 unit, so the byte count is the length. Empty text
    // counts as ASCII and yields an allocated, empty BSTR.
    bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        *out = SysAllocStringLen(nullptr, static_cast<UINT>(text.size()));
        if (*out) std::copy(text.begin(), text.end(), *out);
    } else {
        // Outside ASCII the lengths differ (a two-byte UTF-8 character is one unit), so the size
        // comes from the converted string.
        std::u16string wide = FromUtf8(text);
        *out = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    }
    return *out ? S_OK : E_OUTOFMEMORY;
}

} // namespace ce::xml
