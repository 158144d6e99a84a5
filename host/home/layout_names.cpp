/*
 * Gathers the names a layout uses and reports those that the scheme or the system lacks.
 * ColoursNamed lists each colour with its place and role, taking text rows from their stored
 * fields and plug-in rows from their DOM elements through PluginColours. MissingColours checks
 * that list against one scheme and merges repeated names into one warning. MissingFonts asks GDI
 * which face it really selects for each plug-in row. The layout is only read, and the results are
 * returned as text.
 */
#include "host/home/layout_names.h"

#include "host/common/text.h"
#include "host/home/dom.h"

#include <map>

namespace home {

namespace {

// The row of a plug-in reads "fgcolor" and "b-border-color" on its element,
// "fgcolor" and "bgcolor" on its "format" child; the layout's
// background/format "bgcolor" wins for the highlight; without any
// "bgcolor" the highlight is the scheme's COLOR_HOMEHIGHLIGHT.
void PluginColours(const Layout& layout, std::size_t index, std::vector<NamedColour>* named) {
    // Borrowed from the layout, which owns it; only the nodes that SelectNode returns are released
    // here.
    IXMLDOMNode* row = layout.rows()[index].node;
    std::string where = layout.Where(index);
    // An attribute that is absent or empty names no colour, so it adds no entry.
    auto add = [&](const std::optional<std::string>& name, const char* role) {
        if (name && !name->empty()) named->push_back({*name, where, role});
    };
    add(Attribute(row, "fgcolor"), "its text");
    add(Attribute(row, "b-border-color"), "its bottom border");
    std::optional<std::string> highlight;
    if (IXMLDOMNode* format = SelectNode(row, "format")) {
        add(Attribute(format, "fgcolor"), "its selected text");
        highlight = Attribute(format, "bgcolor");
        format->Release();
    }
    if (IXMLDOMNode* background = SelectNode(layout.root(), "background/format")) {
        // Replaces the row's own value only if the attribute is there; otherwise the one from the
        // row's format stands.
        if (std::optional<std::string> wins = Attribute(background, "bgcolor")) highlight = wins;
        background->Release();
    }
    add(highlight.value_or("COLOR_HOMEHIGHLIGHT"), "its highlight");
}

} // namespace

// The screen's two colours come first, then the rows in layout order; MissingColours keeps this
// order in its warnings.
std::vector<NamedColour> ColoursNamed(const Layout& layout) {
    std::vector<NamedColour> named = {{layout.backgroundColor(), layout.file(), "the screen's background"},
                                      {layout.highlightColor(), layout.file(), "the selected text row's fill"}};
    for (std::size_t i = 0; i < layout.rows().size(); ++i) {
        const LayoutRow& row = layout.rows()[i];
        if (row.kind == LayoutRow::Plugin) {
            PluginColours(layout, i, &named);
        } else {
            named.push_back({row.textColor, layout.Where(i), "its text"});
            named.push_back({row.selectedTextColor, layout.Where(i), "its selected text"});
        }
    }
    return named;
}

std::vector<std::string> MissingColours(const Layout& layout, const SchemeColors& scheme, const std::string& schemeName,
                                        const std::string& schemeFile) {
    std::map<std::string, std::string> users; // a missing colour: who names it
    // The map sorts by name, so the order of first mention is kept separately.
    std::vector<std::string> order;
    for (const NamedColour& colour : ColoursNamed(layout)) {
        if (scheme.Has(colour.name)) continue;
        // Creates an empty entry at the first mention. The text added below is never empty, so an
        // empty entry means a new name. Two rows with the same missing colour give one warning,
        // their places joined by "; ".
        std::string& who = users[colour.name];
        if (who.empty()) order.push_back(colour.name);
        who += (who.empty() ? "" : "; ") + colour.where + " (" + colour.role + ")";
    }
    std::vector<std::string> warnings;
    for (const std::string& name : order)
        warnings.push_back("scheme " + schemeName + " (" + schemeFile + ") has no colour " + name + ", named by " +
                           users[name]);
    return warnings;
}

std::vector<std::string> MissingFonts(const Layout& layout) {
    std::vector<std::string> warnings;
    HDC dc = CreateCompatibleDC(NULL);
    // Without a device context no face can be checked, and the result is empty, as if no font were
    // missing.
    if (!dc) return warnings;
    for (std::size_t i = 0; i < layout.rows().size(); ++i) {
        if (layout.rows()[i].kind != LayoutRow::Plugin) continue;
        std::optional<std::string> face = Attribute(layout.rows()[i].node, "font-face");
        if (!face || face->empty()) continue;
        WideText wanted = Wide(*face);
        LOGFONTW log = {};
        log.lfHeight = -13;
        log.lfWeight = FW_NORMAL;
        log.lfCharSet = DEFAULT_CHARSET;
        // Copies at most LF_FACESIZE - 1 characters; the zeroed structure supplies the terminator.
        for (std::size_t c = 0; c < wanted.size() && c + 1 < LF_FACESIZE; ++c) log.lfFaceName[c] = wanted[c];
        HFONT font = CreateFontIndirectW(&log);
        if (!font) continue;
        HGDIOBJ before = SelectObject(dc, font);
        WCHAR given[LF_FACESIZE] = {};
        // CreateFontIndirectW succeeds for an unknown face too, as GDI substitutes a near match.
        // Only the face of the selected font shows what was given.
        GetTextFaceW(dc, LF_FACESIZE, given);
        // A font must not be deleted while it is selected into a device context, so the earlier
        // one goes back first.
        SelectObject(dc, before);
        DeleteObject(font);
        // Compares with the name as it was cut to fit, not the full attribute, and ignores case.
        if (lstrcmpiW(given, log.lfFaceName) != 0)
            warnings.push_back(layout.Where(i) + ": font-face \"" + *face +
                               "\" is not a font of this system; its text is in \"" + Utf8(given) + "\"");
    }
    DeleteDC(dc);
    return warnings;
}

} // namespace home
