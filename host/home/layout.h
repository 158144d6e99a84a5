// The home layout: the screen's background and its rows, read through the
// platform's DOM. The rows are the <plugin> and <text> children of the
// document element, in order:
//
//   <home>
//     <scheme>...</scheme>              (the home screen's own colours; not a row)
//     <background color="COLOR_HOMEBACKGROUND">
//       <format fgcolor="..." bgcolor="COLOR_HOMEHIGHLIGHT"/>
//     </background>
//     <text height="20" fgcolor="COLOR_HOMETEXT">Tuesday 22 December</text>
//     <plugin clsid="{...}" font-face="..." padding-left="4" ...>
//       <format fgcolor="..." bgcolor="..."/>
//     </plugin>
//   </home>
//
// A <plugin> row is created by its class identifier and handed its own
// element and the document element; a <text> row is the host's own line of
// text.
#pragma once

#include "contract/ce_compat.h"

#include <string>
#include <vector>

namespace home {

struct LayoutRow {
    enum Kind { Plugin, Text } kind = Text;
    int line = 0;          // in the file; 0 when not known
    std::string clsidText; // Plugin
    CLSID clsid = {};      // Plugin
    std::string text;      // Text
    std::string textColor; // Text: a scheme colour name
    std::string selectedTextColor;
    LONG height = 20;            // Text
    IXMLDOMNode* node = nullptr; // the row's element, owned
};

class Layout {
public:
    Layout() = default;
    ~Layout();
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;

    // A failure names the file and, where it can, the line. Whatever was
    // loaded before is let go first.
    bool Load(const std::string& path, std::string* error);
    // Trades contents with `other`, so that a layout read in full can take
    // the place of this one.
    void Swap(Layout& other);

    const std::string& file() const { return file_; }
    IXMLDOMNode* root() const { return root_; }
    const std::vector<LayoutRow>& rows() const { return rows_; }
    // Scheme colour names of the screen: its background, the fill of the
    // selected row and the selected text of the host's rows.
    const std::string& backgroundColor() const { return background_; }
    const std::string& highlightColor() const { return highlight_; }

    // "FILE:LINE: row N" for messages about a row.
    std::string Where(std::size_t index) const;

private:
    void Clear();

    std::string file_;
    IXMLDOMDocument* document_ = nullptr;
    IXMLDOMNode* root_ = nullptr;
    std::vector<LayoutRow> rows_;
    std::string background_ = "COLOR_HOMEBACKGROUND";
    std::string highlight_ = "COLOR_HOMEHIGHLIGHT";
};

// The lines on which the element children of the document element start,
// in order (the DOM does not tell where a node came from).
std::vector<int> ChildLines(const std::string& xml);

} // namespace home
