// Configuring a row from its layout nodes: font, paddings, border and colour
// names, resolved through the scheme current during the call.
#include "layout_fixture.h"
#include "support/wtext.h"

#include <vector>

namespace {

using qtp::test::FillName;
using qtp::test::LayoutNodes;
using qtp::test::LayoutText;
using qtp::test::Text;

// Writes a colour scheme, configures fresh rows from layout text and compares their Settings with
// what the attributes should give. A test plants values in the row before Init, so that a field
// left alone can be told from one that was reset. Colours take two steps, which are checked apart:
// the name is copied into the row, then looked up in the scheme, and a failed lookup keeps the
// colour already held. This stale colour is the planted one; it matches no colour in the schemes
// here, so finding it afterwards means that nothing was written.
constexpr COLORREF kStale = RGB(1, 2, 3);

// OtherHighlight differs from COLOR_HOMEHIGHLIGHT, so a highlight taken from a bgcolor can be told
// from the scheme's fallback.
const qtp::test::SchemeColors kScheme = {
    {"COLOR_HOMEHIGHLIGHT", "#1F5FBF"}, {"COLOR_HOMETEXT", "#1C2430"},           {"COLOR_HOMEHIGHLIGHTTEXT", "#FFFFFF"},
    {"COLOR_HOMERULE", "#C5CCD6"},      {"COLOR_HOMEBACKGROUNDTEXT", "#5A6472"}, {"OtherHighlight", "#00FF00"},
};

class RowLayout : public qtp::test::LayoutTest {};

// A copy of the whole structure as bytes, so that a comparison notices a change in a field the
// test does not name.
std::vector<BYTE> BytesOf(const RowSettings& settings) {
    const BYTE* first = reinterpret_cast<const BYTE*>(&settings);
    return std::vector<BYTE>(first, first + sizeof settings);
}

TEST_F(RowLayout, EveryAttributeReachesItsField) {
    UseColorScheme(kScheme);
    PlayerRowPlugin& row = Row();
    Init(row,
         LayoutText("font-face=\"Liberation Sans\" font-size=\"-13\" font-style=\"italics\" "
                    "font-weight=\"600\" b-border-width=\"2\" b-border-color=\"COLOR_HOMERULE\" "
                    "padding-left=\"4\" padding-top=\"3\" fgcolor=\"color_hometext\">"
                    "<format fgcolor=\"COLOR_HOMEHIGHLIGHTTEXT\"/>",
                    "<background><format fgcolor=\"COLOR_HOMEBACKGROUNDTEXT\"/></background>"),
         0xCAFE);
    const RowSettings& s = row.Settings;
    // The handle passed to Init is stored in the row itself, outside Settings.
    EXPECT_EQ(row.RowHandle, 0xCAFEu);
    EXPECT_EQ(Text(s.LogFont.lfFaceName), TEXT("Liberation Sans"));
    EXPECT_EQ(s.LogFont.lfHeight, -13);
    EXPECT_EQ(s.LogFont.lfItalic, 1);
    EXPECT_EQ(s.LogFont.lfWeight, 600);
    EXPECT_EQ(s.BorderWidth, 2);
    EXPECT_EQ(s.PaddingLeft, 4);
    EXPECT_EQ(s.PaddingTop, 3);
    EXPECT_EQ(Text(s.BorderColorName), TEXT("COLOR_HOMERULE"));
    // RGB puts red in the lowest byte, so the scheme's text #C5CCD6 is written here as its three
    // parts and not as one hex number.
    EXPECT_EQ(s.BorderColor, RGB(0xC5, 0xCC, 0xD6));
    EXPECT_EQ(Text(s.NormalTextColorName), TEXT("color_hometext")) << "the name is kept as written";
    // The layout says color_hometext and the scheme COLOR_HOMETEXT, so this colour shows that the
    // lookup ignores case.
    EXPECT_EQ(s.NormalTextColor, RGB(0x1C, 0x24, 0x30));
    EXPECT_EQ(Text(s.SelectedTextColorName), TEXT("COLOR_HOMEHIGHLIGHTTEXT"));
    EXPECT_EQ(s.SelectedTextColor, RGB(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(Text(s.BackgroundTextColorName), TEXT("COLOR_HOMEBACKGROUNDTEXT"));
    EXPECT_EQ(s.BackgroundTextColor, RGB(0x5A, 0x64, 0x72));
    EXPECT_EQ(s.HighlightColor, RGB(0x1F, 0x5F, 0xBF)) << "no bgcolor: the scheme's highlight";
    EXPECT_EQ(s.Font, nullptr) << "only a Load makes the font";
    EXPECT_EQ(s.IconBitmap, nullptr);
}

// Nodes that give nothing change nothing but the handle, and the highlight
// comes from the scheme.
TEST_F(RowLayout, NodesWithoutAttributesChangeOnlyTheHandleAndHighlight) {
    UseColorScheme(kScheme);
    const struct {
        const char* name;
        const char* layout; // nullptr: null nodes
    } cases[] = {
        {"a bare row", "<home><row/></home>"},
        {"a row with a format child without attributes", "<home><row><format/></row><background/></home>"},
        {"null nodes", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerRowPlugin& row = Row();
        row.Settings.LogFont.lfWeight = 123;
        row.Settings.PaddingLeft = 9;
        FillName(row.Settings.NormalTextColorName, TEXT("Kept"));
        // Taken after the marks above are planted, so they are part of what must survive the call.
        std::vector<BYTE> expected = BytesOf(row.Settings);
        if (c.layout) {
            Init(row, c.layout, 0x77);
        } else {
            // Null nodes cannot come from layout text, so this case calls the row directly. It
            // still succeeds, stores the handle and sets the highlight.
            EXPECT_EQ(row.InitFromLayout(0x77, nullptr, nullptr), S_OK);
        }
        EXPECT_EQ(row.RowHandle, 0x77u);
        EXPECT_EQ(row.Settings.HighlightColor, RGB(0x1F, 0x5F, 0xBF));
        // The highlight is the one setting allowed to change. It was zero in the new row when the
        // copy was taken, so it is put back to zero before the bytes are compared.
        row.Settings.HighlightColor = 0;
        EXPECT_EQ(BytesOf(row.Settings), expected);
    }
}

TEST_F(RowLayout, FontAttributeValues) {
    UseColorScheme(kScheme);
    // The four values planted below are ones that no attribute in the table produces, so a field
    // that keeps its value differs from one set to a default.
    const LONG kWeightBefore = 123;
    const BYTE kItalicBefore = 7;
    const LONG kHeightBefore = 99;
    const LONG kPaddingBefore = 55;
    // Weight and style fall back when their text is not understood: Bold with a capital gives 400
    // and italic without the s gives 0. Size and padding keep the old value instead, so big leaves
    // 99 and 4px leaves 55. An empty font-weight still counts as present and gives 400, while an
    // absent one leaves 123.
    const struct {
        const char* attributes;
        LONG weight;
        BYTE italic;
        LONG height;
        LONG padding;
    } cases[] = {
        {"font-weight=\"600\"", 600, kItalicBefore, kHeightBefore, kPaddingBefore},
        {"font-weight=\"bold\"", 700, kItalicBefore, kHeightBefore, kPaddingBefore},
        {"font-weight=\"Bold\"", 400, kItalicBefore, kHeightBefore, kPaddingBefore},
        {"font-weight=\"normal\"", 400, kItalicBefore, kHeightBefore, kPaddingBefore},
        {"font-weight=\"heavy\"", 400, kItalicBefore, kHeightBefore, kPaddingBefore},
        {"font-weight=\"\"", 400, kItalicBefore, kHeightBefore, kPaddingBefore},
        {"font-style=\"italics\"", kWeightBefore, 1, kHeightBefore, kPaddingBefore},
        {"font-style=\"Italics\"", kWeightBefore, 0, kHeightBefore, kPaddingBefore},
        {"font-style=\"normal\"", kWeightBefore, 0, kHeightBefore, kPaddingBefore},
        {"font-style=\"italic\"", kWeightBefore, 0, kHeightBefore, kPaddingBefore},
        {"font-size=\"-12\"", kWeightBefore, kItalicBefore, -12, kPaddingBefore},
        {"font-size=\"12\"", kWeightBefore, kItalicBefore, 12, kPaddingBefore},
        {"font-size=\"big\"", kWeightBefore, kItalicBefore, kHeightBefore, kPaddingBefore},
        {"padding-left=\"4\"", kWeightBefore, kItalicBefore, kHeightBefore, 4},
        {"padding-left=\"4px\"", kWeightBefore, kItalicBefore, kHeightBefore, kPaddingBefore},
        {"padding-left=\"\"", kWeightBefore, kItalicBefore, kHeightBefore, kPaddingBefore},
        {"", kWeightBefore, kItalicBefore, kHeightBefore, kPaddingBefore},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        PlayerRowPlugin& row = Row();
        // A reference into the row, so the checks after Init see the new values.
        LOGFONTW& font = row.Settings.LogFont;
        font.lfWeight = kWeightBefore;
        font.lfItalic = kItalicBefore;
        font.lfHeight = kHeightBefore;
        row.Settings.PaddingLeft = kPaddingBefore;
        // The added > closes the start tag that LayoutText opens, giving for example <row
        // font-size="12"></row> inside home.
        Init(row, LayoutText(std::string(c.attributes) + ">"));
        EXPECT_EQ(font.lfWeight, c.weight);
        EXPECT_EQ(font.lfItalic, c.italic);
        EXPECT_EQ(font.lfHeight, c.height);
        EXPECT_EQ(row.Settings.PaddingLeft, c.padding);
    }
}

TEST_F(RowLayout, OverlongNamesAreCutToTheirFields) {
    const std::string longColor(60, 'c');
    // One unit of the field is kept for the terminator, so a full name holds one character less
    // than the field.
    const std::string cutColor(ROW_COLOR_NAME_UNITS - 1, 'c');
    // The cut and the full name have different colours in the scheme, so the colour found tells
    // which of them was looked up.
    UseColorScheme({{cutColor, "#102030"}, {longColor, "#405060"}});
    PlayerRowPlugin& row = Row();
    Init(row, LayoutText("font-face=\"" + std::string(40, 'f') + "\" fgcolor=\"" + longColor + "\">"));
    const RowSettings& s = row.Settings;
    // LF_FACESIZE is 32, so of the 40 letters 31 are kept, followed by the terminator.
    EXPECT_EQ(Text(s.LogFont.lfFaceName), WText(LF_FACESIZE - 1, TEXT('f')));
    EXPECT_EQ(Text(s.NormalTextColorName), WText(ROW_COLOR_NAME_UNITS - 1, TEXT('c')));
    EXPECT_EQ(s.NormalTextColor, RGB(0x10, 0x20, 0x30)) << "the stored name is the one looked up";
    EXPECT_EQ(s.SelectedTextColorName[0], 0) << "the next field is untouched";
}

// The format child's bgcolor is applied first and the background's after it, and the scheme's
// highlight is used only if neither attribute is present. Being present is what counts:
// bgcolor="Unknown" finds no colour but still rules out the fallback, so the row keeps RGB(1, 2,
// 3).
TEST_F(RowLayout, TheHighlight) {
    const struct {
        const char* name;
        const char* format;     // attributes of the row's format child
        const char* background; // attributes of the background format
        COLORREF highlight;
    } cases[] = {
        {"no bgcolor: the scheme's highlight", "", "", RGB(0x1F, 0x5F, 0xBF)},
        {"the format child's bgcolor", "bgcolor=\"OtherHighlight\"", "", RGB(0, 0xFF, 0)},
        {"the background's bgcolor", "", "bgcolor=\"COLOR_HOMERULE\"", RGB(0xC5, 0xCC, 0xD6)},
        {"both: the background wins", "bgcolor=\"OtherHighlight\"", "bgcolor=\"COLOR_HOMERULE\"",
         RGB(0xC5, 0xCC, 0xD6)},
        {"an unknown bgcolor suppresses the fallback", "bgcolor=\"Unknown\"", "", kStale},
        {"an unknown background bgcolor keeps the format's", "bgcolor=\"OtherHighlight\"", "bgcolor=\"Unknown\"",
         RGB(0, 0xFF, 0)},
        {"an empty bgcolor is a bgcolor", "", "bgcolor=\"\"", kStale},
    };
    UseColorScheme(kScheme);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerRowPlugin& row = Row();
        // Planted so that the cases where no lookup succeeds can be seen as an unchanged colour.
        row.Settings.HighlightColor = kStale;
        // An empty string in the table leaves a bare format element, so both elements exist in
        // each case and only their attributes vary.
        Init(row, LayoutText(std::string("><format ") + c.format + "/>",
                             std::string("<background><format ") + c.background + "/></background>"));
        EXPECT_EQ(row.Settings.HighlightColor, c.highlight);
    }
}

TEST_F(RowLayout, WithoutASchemeNamesAreStoredAndColoursStay) {
    // UseColorScheme is not called here, so there is no scheme to look names up in.
    PlayerRowPlugin& row = Row();
    row.Settings.NormalTextColor = kStale;
    row.Settings.HighlightColor = kStale;
    Init(row, LayoutText("fgcolor=\"COLOR_HOMETEXT\"><format bgcolor=\"COLOR_HOMEHIGHLIGHT\"/>"));
    EXPECT_EQ(Text(row.Settings.NormalTextColorName), TEXT("COLOR_HOMETEXT"));
    EXPECT_EQ(row.Settings.NormalTextColor, kStale);
    // The bgcolor has a name that kScheme defines, so the colour stays because the scheme is
    // missing and not because the name is unknown.
    EXPECT_EQ(row.Settings.HighlightColor, kStale);
}

// The row's "fgcolor" looks up the selected text colour name that the row
// already holds; its own text never becomes the selected colour.
TEST_F(RowLayout, TheRowsFgcolorRefreshesTheHeldSelectedColour) {
    UseColorScheme(kScheme);
    const struct {
        const char* name;
        const char* row;
        COLORREF selected;
    } cases[] = {
        {"with the row's fgcolor", "fgcolor=\"COLOR_HOMETEXT\">", RGB(0xFF, 0xFF, 0xFF)},
        {"with an unknown row fgcolor", "fgcolor=\"Unknown\">", RGB(0xFF, 0xFF, 0xFF)},
        {"without it", ">", kStale},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerRowPlugin& row = Row();
        // Stands for a name left by an earlier configuration, since these layouts have no format
        // child that would supply one.
        FillName(row.Settings.SelectedTextColorName, TEXT("COLOR_HOMEHIGHLIGHTTEXT"));
        row.Settings.SelectedTextColor = kStale;
        Init(row, LayoutText(c.row));
        // With an unknown row fgcolor the result is still white, because the lookup uses the held
        // name and not the attribute's text. Without the attribute no lookup is made and the stale
        // colour stays.
        EXPECT_EQ(row.Settings.SelectedTextColor, c.selected);
        EXPECT_EQ(Text(row.Settings.SelectedTextColorName), TEXT("COLOR_HOMEHIGHLIGHTTEXT"));
    }
}

TEST_F(RowLayout, AttributesOfTheRowsChildrenAndOtherNodesAreNotTheRows) {
    UseColorScheme(kScheme);
    PlayerRowPlugin& row = Row();
    row.Settings.PaddingLeft = 9;
    // padding-left on the format child and a "format" deeper down are not read.
    Init(row, LayoutText("><group><format fgcolor=\"COLOR_HOMETEXT\"/></group><format padding-left=\"3\"/>",
                         "<format fgcolor=\"COLOR_HOMETEXT\"/>"));
    // A value of 3 would mean that the format child's padding was taken for the row's.
    EXPECT_EQ(row.Settings.PaddingLeft, 9);
    // The format with an fgcolor sits inside group, and only a direct child of the row supplies
    // the selected colour.
    EXPECT_EQ(row.Settings.SelectedTextColorName[0], 0);
    EXPECT_EQ(row.Settings.BackgroundTextColorName[0], 0) << "a format outside background is not the background's";
}

} // namespace
