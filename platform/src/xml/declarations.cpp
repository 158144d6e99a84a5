// Namespace declarations as attributes: where each stood in its start tag,
// and the attribute nodes that stand for them in an element's attribute
// map, in start-tag order.
#include "xml/dom.h"

#include <string_view>

namespace ce::xml {

namespace {

bool IsSpace(xmlChar c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsDeclaration(std::string_view name) { return name == "xmlns" || name.starts_with("xmlns:"); }

// "xmlns:p" for a declaration of prefix p, "xmlns" for the default one.
std::string DeclarationName(xmlNsPtr ns) {
    return ns->prefix ? std::string("xmlns:") + reinterpret_cast<const char*>(ns->prefix) : std::string("xmlns");
}

// An attribute node of the element's, not among its properties: XPath does
// not see it (a declaration is no attribute to XPath), the attribute map
// does. Its value is the namespace name as one text child.
xmlNodePtr NewDeclaration(xmlDocPtr doc, xmlNodePtr element, xmlNsPtr ns) {
    const std::string name = DeclarationName(ns);
    xmlAttrPtr attribute = xmlNewDocProp(doc, reinterpret_cast<const xmlChar*>(name.c_str()), nullptr);
    if (!attribute) return nullptr;
    attribute->parent = element;
    xmlNodePtr value = xmlNewDocText(doc, ns->href ? ns->href : reinterpret_cast<const xmlChar*>(""));
    if (!value) {
        xmlFreeProp(attribute);
        return nullptr;
    }
    xmlAddChild(reinterpret_cast<xmlNodePtr>(attribute), value);
    return reinterpret_cast<xmlNodePtr>(attribute);
}

void Collect(xmlDocPtr doc, xmlNodePtr node, const DeclarationOrder& order, Declarations& made) {
    for (xmlNodePtr child = node->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        if (child->nsDef) {
            auto noted = order.find(child);
            std::size_t others = 0;
            for (xmlAttrPtr a = child->properties; a; a = a->next) ++others;
            std::vector<Declaration>& list = made[child];
            std::size_t index = 0;
            for (xmlNsPtr ns = child->nsDef; ns; ns = ns->next, ++index) {
                xmlNodePtr attribute = NewDeclaration(doc, child, ns);
                if (!attribute) continue;
                const bool known = noted != order.end() && index < noted->second.size();
                list.push_back({attribute, known ? noted->second[index] : others});
            }
        }
        Collect(doc, child, order, made);
    }
}

} // namespace

Tree::~Tree() {
    for (const auto& [element, list] : declarations)
        for (const Declaration& declaration : list) xmlFreeProp(reinterpret_cast<xmlAttrPtr>(declaration.attribute));
    xmlFreeDoc(doc);
}

// Attribute values hold no "<", so the tag starts at the nearest one before.
std::vector<std::size_t> DeclarationPositions(const xmlChar* begin, const xmlChar* end) {
    std::vector<std::size_t> positions;
    const xmlChar* at = end;
    while (at > begin && *at != '<') --at;
    if (*at != '<') return positions;
    ++at;
    while (at < end && !IsSpace(*at)) ++at; // the element's name
    std::size_t others = 0;
    while (at < end) {
        while (at < end && IsSpace(*at)) ++at;
        const xmlChar* name = at;
        while (at < end && *at != '=' && !IsSpace(*at)) ++at;
        const std::string_view attributeName(reinterpret_cast<const char*>(name), static_cast<std::size_t>(at - name));
        while (at < end && *at != '=') ++at;
        while (at < end && *at != '"' && *at != '\'') ++at;
        if (at >= end || attributeName.empty()) break;
        const xmlChar quote = *at++;
        while (at < end && *at != quote) ++at;
        if (at < end) ++at;
        if (IsDeclaration(attributeName))
            positions.push_back(others);
        else
            ++others;
    }
    return positions;
}

Declarations MakeDeclarations(xmlDocPtr doc, const DeclarationOrder& order) {
    Declarations made;
    Collect(doc, reinterpret_cast<xmlNodePtr>(doc), order, made);
    return made;
}

} // namespace ce::xml
