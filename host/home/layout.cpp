/*
 * Loads a layout file into rows and works out source lines for its messages by scanning the same
 * file's text a second time. Load drops the old contents, keeps the document and its root, then
 * walks the root's children, pairing each element with its entry from ChildLines and checking its
 * attributes by kind. A Layout owns one reference to the document, the root and each row's node:
 * Clear releases them and Swap exchanges them. When Load fails, what it had read stays held until
 * the next Clear.
 */
#include "host/home/layout.h"

#include "host/common/guarded_file.h"
#include "host/common/text.h"
#include "host/home/dom.h"

#include <algorithm>
#include <utility>
#include <cerrno>
#include <cstdlib>

namespace home {

namespace {

// In pixels; keeps a text row's height within bounds.
const LONG kLargestRow = 4096;

int LineAt(const std::string& text, std::size_t offset) {
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

// The end of the tag that starts at `at` ('<'), quotes respected; npos
// when it does not end.
std::size_t TagEnd(const std::string& xml, std::size_t at) {
    // Holds the quote character that is open, or 0. A '>' inside an attribute value, as in
    // a="x>y", therefore does not end the tag.
    char quote = 0;
    for (std::size_t i = at + 1; i < xml.size(); ++i) {
        char c = xml[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i;
        }
    }
    return std::string::npos;
}

// Near the end of the text compare() sees a shorter piece, which is simply unequal.
bool StartsWith(const std::string& xml, std::size_t at, const char* prefix) {
    return xml.compare(at, std::char_traits<char>::length(prefix), prefix) == 0;
}

} // namespace

std::vector<int> ChildLines(const std::string& xml) {
    std::vector<int> lines;
    int depth = 0; // 1: directly inside the document element
    for (std::size_t at = xml.find('<'); at != std::string::npos; at = xml.find('<', at + 1)) {
        const char* close = StartsWith(xml, at, "<!--")        ? "-->"
                            : StartsWith(xml, at, "<![CDATA[") ? "]]>"
                            : StartsWith(xml, at, "<?")        ? "?>"
                                                               : nullptr;
        // Comments, CDATA and processing instructions may contain '<' and '>' that are not tags,
        // so they are skipped whole up to their own closing mark.
        if (close) {
            at = xml.find(close, at);
            if (at == std::string::npos) break;
            continue;
        }
        std::size_t end = TagEnd(xml, at);
        if (end == std::string::npos) break;
        if (StartsWith(xml, at, "<!")) {
        } else if (xml[at + 1] == '/') {
            // Depth 0 means that the document element has closed; nothing after it can be its
            // child.
            if (--depth <= 0) break;
        } else {
            // Tested before the depth grows, because an element belongs to the depth at which its
            // tag starts.
            if (depth == 1) lines.push_back(LineAt(xml, at));
            // A self-closed tag has no end tag to bring the depth down again.
            if (xml[end - 1] != '/') ++depth;
        }
        at = end;
    }
    return lines;
}

Layout::~Layout() { Clear(); }

// References move with their pointers, so no count changes and each side releases what it now
// holds.
void Layout::Swap(Layout& other) {
    std::swap(file_, other.file_);
    std::swap(document_, other.document_);
    std::swap(root_, other.root_);
    std::swap(rows_, other.rows_);
    std::swap(background_, other.background_);
    std::swap(highlight_, other.highlight_);
}

// The colours return to their defaults here, so a file that names none does not inherit those of
// the layout loaded before.
void Layout::Clear() {
    for (LayoutRow& row : rows_)
        if (row.node) row.node->Release();
    rows_.clear();
    if (root_) root_->Release();
    root_ = nullptr;
    if (document_) document_->Release();
    document_ = nullptr;
    background_ = "COLOR_HOMEBACKGROUND";
    highlight_ = "COLOR_HOMEHIGHLIGHT";
}

std::string Layout::Where(std::size_t index) const {
    const LayoutRow& row = rows_[index];
    return file_ + (row.line > 0 ? ":" + std::to_string(row.line) : std::string()) + ": row " +
           std::to_string(index + 1);
}

bool Layout::Load(const std::string& path, std::string* error) {
    Clear();
    file_ = path;
    document_ = LoadXmlFile(path, error);
    if (!document_) return false;
    IXMLDOMElement* element = nullptr;
    if (FAILED(document_->get_documentElement(&element)) || !element) {
        *error = path + ": the document has no element";
        return false;
    }
    // Takes over the reference that get_documentElement gave, so there is no AddRef, and Clear
    // does the one Release.
    root_ = element; // an element is a node: the same object
    std::string rootName = NodeName(root_);
    if (rootName != "home") {
        *error = path + ": the document element is <" + rootName + ">, not <home>";
        return false;
    }
    if (IXMLDOMNode* background = SelectNode(root_, "background")) {
        if (auto colour = Attribute(background, "color")) background_ = *colour;
        background->Release();
    }
    if (IXMLDOMNode* format = SelectNode(root_, "background/format")) {
        if (auto colour = Attribute(format, "bgcolor")) highlight_ = *colour;
        format->Release();
    }

    std::vector<int> lines =
        ChildLines(guarded::ReadWhole(path, guarded::kLargestGuardedFile, guarded::Links::Follow).bytes);

    IXMLDOMNodeList* children = nullptr;
    root_->get_childNodes(&children);
    LONG count = 0;
    if (children) children->get_length(&count);
    std::size_t elementIndex = 0;
    for (LONG i = 0; i < count; ++i) {
        IXMLDOMNode* child = nullptr;
        if (FAILED(children->get_item(i, &child)) || !child) continue;
        DOMNodeType type = NODE_INVALID;
        child->get_nodeType(&type);
        // Counts every element, also those that make no row, since ChildLines lists them too. With
        // lines {2, 5, 8} for scheme, background and text, the text row gets 8 although it is the
        // first row.
        int line = type == NODE_ELEMENT && elementIndex < lines.size() ? lines[elementIndex] : 0;
        if (type == NODE_ELEMENT) ++elementIndex;
        std::string name = type == NODE_ELEMENT ? NodeName(child) : "";
        if (type != NODE_ELEMENT || name == "scheme" || name == "background") {
            child->Release();
            continue;
        }
        LayoutRow row;
        // The row takes over the child's reference and is stored before its attributes are
        // checked. The error returns below therefore release only the list; Clear releases the
        // child.
        row.node = child;
        row.line = line;
        rows_.push_back(row);
        // Where reads the row from rows_, so this has to follow the push_back.
        std::string where = Where(rows_.size() - 1);
        LayoutRow& added = rows_.back();
        if (name == "plugin") {
            added.kind = LayoutRow::Plugin;
            added.clsidText = Attribute(child, "clsid").value_or("");
            WideText wide = Wide(added.clsidText);
            if (added.clsidText.empty() || FAILED(CLSIDFromString(wide.c_str(), &added.clsid))) {
                *error = where + ": clsid \"" + added.clsidText +
                         "\" is not a class identifier such as {5A3E9C21-7B4D-4F18-9E62-0C1D2B3A4F50}";
                children->Release();
                return false;
            }
        } else if (name == "text") {
            added.kind = LayoutRow::Text;
            added.text = NodeText(child);
            added.textColor = Attribute(child, "fgcolor").value_or("COLOR_HOMETEXT");
            added.selectedTextColor = Attribute(child, "selected-fgcolor").value_or("COLOR_HOMEHIGHLIGHTTEXT");
            // Without the attribute the row keeps the default height of LayoutRow. "20px" is
            // refused because strtol stops at the 'p', and errno catches a number too large for a
            // long.
            if (auto height = Attribute(child, "height")) {
                char* end = nullptr;
                errno = 0;
                long value = std::strtol(height->c_str(), &end, 10);
                if (height->empty() || *end != '\0' || errno || value < 1 || value > kLargestRow) {
                    *error = where + ": height \"" + *height + "\" is not a number of pixels from 1 to " +
                             std::to_string(kLargestRow);
                    children->Release();
                    return false;
                }
                added.height = value;
            }
        } else {
            *error = where + ": <" + name +
                     "> is not a row; rows are <plugin> and <text> (beside them <scheme> and <background>)";
            children->Release();
            return false;
        }
    }
    if (children) children->Release();
    // Also reached when the child list could not be had, as the count is then 0.
    if (rows_.empty()) {
        *error = path + ": the layout has no rows (<plugin> and <text> elements in <home>)";
        return false;
    }
    return true;
}

} // namespace home
