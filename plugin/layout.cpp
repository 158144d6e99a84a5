// Reading the row's configuration from the host's layout nodes: font,
// paddings, border and colour names, the names resolved through the scheme
// that is current during the call.
//
// The nodes are the host's and may come from any DOM: only their interface
// methods are called. The attribute names come from the string table.
#include "plugin/player_row_plugin.h"

#include "resources/resource.h"
#include "scheme/color_scheme.h"
#include "server/module_state.h"

namespace {

// Room for a name from the string table, as LoadStringW is told.
const int kNameUnits = 256;

const WCHAR kItalics[] = TEXT("italics");
const WCHAR kBold[] = TEXT("bold");
const WCHAR kBackgroundFormatPath[] = TEXT("./background/format");
const WCHAR kHighlightFallback[] = TEXT("COLOR_HOMEHIGHLIGHT");
const LONG kBoldWeight = 700;
const LONG kNormalWeight = 400;

// A string-table name, loaded just before it is used.
class ResourceName {
public:
    explicit ResourceName(UINT id) {
        if (LoadStringW(moduleInstance, id, text_, kNameUnits) <= 0) text_[0] = 0;
    }
    const WCHAR* Text() const { return text_; }

private:
    WCHAR text_[kNameUnits];
};

// An attribute's text, freed when it goes.
class AttributeText {
public:
    AttributeText() : text_(NULL) {}
    ~AttributeText() { SysFreeString(text_); }
    AttributeText(const AttributeText&) = delete;
    AttributeText& operator=(const AttributeText&) = delete;

    bool Read(IXMLDOMNamedNodeMap* attributes, UINT nameId) {
        return PlayerRowPlugin::GetAttributeText(attributes, ResourceName(nameId).Text(), &text_);
    }
    const WCHAR* Text() const { return text_ ? text_ : TEXT(""); }

private:
    BSTR text_;
};

bool ReadInt(IXMLDOMNamedNodeMap* attributes, UINT nameId, LONG& value) {
    return PlayerRowPlugin::GetAttributeInt(attributes, ResourceName(nameId).Text(), &value);
}

// Copies text into a field of `units` units, cut to the field and always
// terminated.
void CopyToField(const WCHAR* text, WCHAR* field, size_t units) {
    size_t i = 0;
    for (; i + 1 < units && text[i] != 0; ++i) field[i] = text[i];
    field[i] = 0;
}

// A colour attribute: its text becomes the stored name (cut to the field),
// which is then looked up into colour. An absent attribute changes nothing.
void ReadColorName(IXMLDOMNamedNodeMap* attributes, UINT nameId, ColorScheme& scheme, WCHAR* name, COLORREF& colour) {
    AttributeText text;
    if (!text.Read(attributes, nameId)) return;
    CopyToField(text.Text(), name, ROW_COLOR_NAME_UNITS);
    scheme.LookupColor(name, colour);
}

IXMLDOMNamedNodeMap* AttributesOf(IXMLDOMNode* node) {
    IXMLDOMNamedNodeMap* attributes = NULL;
    if (!node || node->get_attributes(&attributes) != S_OK) {
        if (attributes) attributes->Release();
        return NULL;
    }
    return attributes;
}

IXMLDOMNode* SelectNode(IXMLDOMNode* node, const WCHAR* path) {
    if (!node) return NULL;
    BSTR query = SysAllocString(path);
    IXMLDOMNode* found = NULL;
    HRESULT result = node->selectSingleNode(query, &found);
    SysFreeString(query);
    if (result != S_OK && found) {
        found->Release();
        found = NULL;
    }
    return found;
}

void ReadFont(IXMLDOMNamedNodeMap* attributes, LOGFONTW& font) {
    AttributeText face;
    if (face.Read(attributes, IDS_ATTR_FONT_FACE)) CopyToField(face.Text(), font.lfFaceName, LF_FACESIZE);

    LONG size = 0;
    if (ReadInt(attributes, IDS_ATTR_FONT_SIZE, size)) font.lfHeight = size;

    AttributeText style;
    if (style.Read(attributes, IDS_ATTR_FONT_STYLE)) font.lfItalic = lstrcmpW(style.Text(), kItalics) == 0 ? 1 : 0;

    LONG weight = 0;
    AttributeText weightName;
    if (ReadInt(attributes, IDS_ATTR_FONT_WEIGHT, weight))
        font.lfWeight = weight;
    else if (weightName.Read(attributes, IDS_ATTR_FONT_WEIGHT))
        font.lfWeight = lstrcmpW(weightName.Text(), kBold) == 0 ? kBoldWeight : kNormalWeight;
}

// The row's own attributes.
void ReadRow(IXMLDOMNamedNodeMap* attributes, ColorScheme& scheme, RowSettings& settings) {
    ReadFont(attributes, settings.LogFont);
    ReadInt(attributes, IDS_ATTR_BORDER_WIDTH, settings.BorderWidth);
    ReadColorName(attributes, IDS_ATTR_BORDER_COLOR, scheme, settings.BorderColorName, settings.BorderColor);
    ReadInt(attributes, IDS_ATTR_PADDING_LEFT, settings.PaddingLeft);
    ReadInt(attributes, IDS_ATTR_PADDING_TOP, settings.PaddingTop);
    ReadColorName(attributes, IDS_ATTR_FGCOLOR, scheme, settings.NormalTextColorName, settings.NormalTextColor);

    // A row with "fgcolor" also brings the selected text colour that it
    // already holds (from an earlier layout or a restored record) up to date
    // with the scheme. The row's own text is not taken for the selected
    // colour: only the format child describes the selected row.
    AttributeText fgcolor;
    if (fgcolor.Read(attributes, IDS_ATTR_FGCOLOR))
        scheme.LookupColor(settings.SelectedTextColorName, settings.SelectedTextColor);
}

// A format node (the row's format child or the layout's background format):
// "fgcolor" names its text colour, "bgcolor" the highlight. A "bgcolor" marks
// the highlight as set whether or not the scheme knows its name.
void ReadFormat(IXMLDOMNode* format, ColorScheme& scheme, RowSettings& settings, WCHAR* textColorName,
                COLORREF& textColor, bool& highlightSet) {
    IXMLDOMNamedNodeMap* attributes = AttributesOf(format);
    if (!attributes) return;
    ReadColorName(attributes, IDS_ATTR_FGCOLOR, scheme, textColorName, textColor);
    AttributeText bgcolor;
    if (bgcolor.Read(attributes, IDS_ATTR_BGCOLOR)) {
        scheme.LookupColor(bgcolor.Text(), settings.HighlightColor);
        highlightSet = true;
    }
    attributes->Release();
}

} // namespace

// Every lookup of one call goes through one reading of the scheme. Absent
// attributes leave their fields alone; names are stored even when the
// scheme does not know them, for a later refresh.
STDMETHODIMP PlayerRowPlugin::InitFromLayout(HROW row, IXMLDOMNode* layoutNode, IXMLDOMNode* rowNode) {
    ColorScheme scheme;
    RowHandle = row;
    bool highlightSet = false;

    IXMLDOMNamedNodeMap* rowAttributes = AttributesOf(rowNode);
    if (rowAttributes) {
        ReadRow(rowAttributes, scheme, Settings);
        IXMLDOMNode* format = SelectNode(rowNode, ResourceName(IDS_ELEM_FORMAT).Text());
        if (format) {
            ReadFormat(format, scheme, Settings, Settings.SelectedTextColorName, Settings.SelectedTextColor,
                       highlightSet);
            format->Release();
        }
        rowAttributes->Release();
    }

    // Read last, the background's "bgcolor" wins over the format child's.
    IXMLDOMNode* background = SelectNode(layoutNode, kBackgroundFormatPath);
    if (background) {
        ReadFormat(background, scheme, Settings, Settings.BackgroundTextColorName, Settings.BackgroundTextColor,
                   highlightSet);
        background->Release();
    }

    if (!highlightSet) scheme.LookupColor(kHighlightFallback, Settings.HighlightColor);
    return S_OK;
}
