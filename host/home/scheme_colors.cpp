/*
 * Reads named colours out of an XML file into a map keyed by the name in capitals. Load empties
 * the results of the previous load first, then takes the scheme node from whichever of the two
 * root elements is there and sorts its children into colours and bad values. Lookups fold the
 * asked name the same way, so both sides must keep using Folded.
 */
#include "host/home/scheme_colors.h"

#include "host/home/dom.h"

#include <cctype>

namespace home {

namespace {

std::string Folded(const std::string& name) {
    std::string folded = name;
    for (char& c : folded) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return folded;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Writes the colour only when all six digits are valid. "#1A2B3C" gives RGB(26, 43, 60), which a
// COLORREF holds with red in the lowest byte, as 0x003C2B1A.
bool ParseColour(const std::string& text, COLORREF* colour) {
    if (text.size() != 7 || text[0] != '#') return false;
    int digits[6];
    for (int i = 0; i < 6; ++i)
        if ((digits[i] = HexDigit(text[i + 1])) < 0) return false;
    *colour = RGB(digits[0] * 16 + digits[1], digits[2] * 16 + digits[3], digits[4] * 16 + digits[5]);
    return true;
}

} // namespace

bool SchemeColors::Load(const std::string& path, std::string* error) {
    colours_.clear();
    badValues_.clear();
    homeFile_ = false;
    IXMLDOMDocument* document = LoadXmlFile(path, error);
    if (!document) return false;
    IXMLDOMNode* scheme = SelectNode(document, "colorscheme/scheme");
    if (!scheme && (scheme = SelectNode(document, "home/scheme"))) homeFile_ = true;
    document->Release();
    if (!scheme) {
        *error = path + ": neither <colorscheme><scheme> nor <home><scheme>";
        return false;
    }
    IXMLDOMNodeList* children = nullptr;
    scheme->get_childNodes(&children);
    scheme->Release();
    LONG count = 0;
    if (children) children->get_length(&count);
    for (LONG i = 0; i < count; ++i) {
        IXMLDOMNode* child = nullptr;
        if (FAILED(children->get_item(i, &child)) || !child) continue;
        COLORREF colour = 0;
        auto name = Attribute(child, "name");
        auto value = Attribute(child, "value");
        // Text nodes, comments and items without a name or value match neither branch and are
        // passed over silently. A bad value does not claim its name, so a later good item of that
        // name still counts.
        if (NodeName(child) == "color" && name && value && ParseColour(*value, &colour)) {
            colours_.emplace(Folded(*name), colour); // the first of a name counts
        } else if (NodeName(child) == "color" && name && value) {
            badValues_.push_back("<color name=\"" + *name + "\" value=\"" + *value + "\">");
        }
        child->Release();
    }
    if (children) children->Release();
    return true;
}

bool SchemeColors::Has(const std::string& name) const { return colours_.count(Folded(name)) > 0; }

COLORREF SchemeColors::Get(const std::string& name, COLORREF fallback) const {
    auto found = colours_.find(Folded(name));
    return found == colours_.end() ? fallback : found->second;
}

} // namespace home
