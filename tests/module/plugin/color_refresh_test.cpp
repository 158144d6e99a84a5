// Resolving the stored colour names again: after a scheme change
// (RefreshColors) and after a restored record (Load).
#include "layout_fixture.h"

namespace {

using qtp::test::FillName;
using qtp::test::LayoutText;

// Put in a colour field beforehand, so that a field left alone can be told from one that was
// resolved. A test that relies on this must not give the looked-up name the same colour in its
// scheme.
constexpr COLORREF kStale = RGB(1, 2, 3);

class RowColours : public qtp::test::LayoutTest {};

TEST_F(RowColours, ASchemeChangeResolvesAStoredName) {
    UseColorScheme({{"COLOR_HOMEHIGHLIGHT", "#1F5FBF"}}, "before.xml");
    PlayerRowPlugin& row = Row();
    // Set before Init, which has to leave it as it is when the lookup fails. Init still stores the
    // name, and the refresh below depends on that.
    row.Settings.NormalTextColor = kStale;
    Init(row, LayoutText("fgcolor=\"COLOR_HOMETEXT\">"));
    EXPECT_EQ(row.Settings.NormalTextColor, kStale) << "the scheme lacks the name";
    EXPECT_EQ(row.Settings.HighlightColor, RGB(0x1F, 0x5F, 0xBF));

    // Both colours differ from what the row holds now: the text colour has to move from kStale to
    // #E6E8EB, while a highlight that was looked up again would turn #F2A900.
    UseColorScheme({{"COLOR_HOMEHIGHLIGHT", "#F2A900"}, {"COLOR_HOMETEXT", "#E6E8EB"}}, "after.xml");
    EXPECT_EQ(row.RefreshColors(), 0);
    EXPECT_EQ(row.Settings.NormalTextColor, RGB(0xE6, 0xE8, 0xEB));
    EXPECT_EQ(row.Settings.HighlightColor, RGB(0x1F, 0x5F, 0xBF)) << "the highlight is not refreshed";
}

// The host's scheme-changed event is what brings a running row up to date.
TEST_F(RowColours, TheSchemeChangedEventResolvesTheStoredNamesAgain) {
    // #010203 reads as red 1, green 2, blue 3. The assertion after Init shows that the old scheme
    // was applied, so the later change can only come from the event.
    UseColorScheme({{"COLOR_HOMETEXT", "#010203"}}, "before.xml");
    PlayerRowPlugin& row = Row();
    Init(row, LayoutText("fgcolor=\"COLOR_HOMETEXT\">"));
    ASSERT_EQ(row.Settings.NormalTextColor, RGB(1, 2, 3));

    UseColorScheme({{"COLOR_HOMETEXT", "#E6E8EB"}}, "after.xml");
    HostEvent changed{};
    changed.Kind = HostEventSchemeChanged;
    EXPECT_EQ(row.HandleEvent(&changed), S_OK);
    EXPECT_EQ(row.Settings.NormalTextColor, RGB(0xE6, 0xE8, 0xEB));
}

TEST_F(RowColours, RefreshLooksUpEveryStoredNameAndSkipsEmptyOnes) {
    // Each name has its own grey, so a colour stored in the wrong field shows up. The white entry
    // under the empty name would show up if an empty name were looked up and matched.
    UseColorScheme({{"Border", "#010101"},
                    {"Selected", "#020202"},
                    {"Normal", "#030303"},
                    {"Background", "#040404"},
                    {"", "#FFFFFF"}});
    PlayerRowPlugin& row = Row();
    RowSettings& s = row.Settings;
    // The case differs from the scheme's on purpose: "border" has to find "Border", and "SELECTED"
    // has to find "Selected".
    FillName(s.BorderColorName, TEXT("border"));
    FillName(s.SelectedTextColorName, TEXT("SELECTED"));
    FillName(s.NormalTextColorName, TEXT("Normal"));
    FillName(s.BackgroundTextColorName, TEXT("Background"));
    s.BorderColor = s.SelectedTextColor = s.NormalTextColor = s.BackgroundTextColor = kStale;
    EXPECT_EQ(row.RefreshColors(), 0);
    EXPECT_EQ(s.BorderColor, RGB(1, 1, 1));
    EXPECT_EQ(s.SelectedTextColor, RGB(2, 2, 2));
    EXPECT_EQ(s.NormalTextColor, RGB(3, 3, 3));
    EXPECT_EQ(s.BackgroundTextColor, RGB(4, 4, 4));

    // The scheme with the empty-name entry is still in force here, so a match would turn this
    // row's text white.
    PlayerRowPlugin& unnamed = Row();
    unnamed.Settings.NormalTextColor = kStale;
    EXPECT_EQ(unnamed.RefreshColors(), 0);
    EXPECT_EQ(unnamed.Settings.NormalTextColor, kStale) << "an empty name never matches";
}

// Load resolves the restored names against the scheme in force; colours
// whose names the scheme lacks, and the highlight, keep their saved values.
TEST_F(RowColours, ALoadedRowResolvesItsNamesThroughTheCurrentScheme) {
    UseColorScheme({{"COLOR_HOMETEXT", "#E6E8EB"}, {"COLOR_HOMERULE", "#33383F"}, {"COLOR_HOMEHIGHLIGHT", "#F2A900"}});
    RowSettings record;
    // The record is written to the stream as raw bytes, so every byte needs a known value. This
    // also leaves the background's name empty.
    std::memset(&record, 0, sizeof record);
    FillName(record.NormalTextColorName, TEXT("COLOR_HOMETEXT"));
    FillName(record.BorderColorName, TEXT("COLOR_HOMERULE"));
    FillName(record.SelectedTextColorName, TEXT("NotInThisScheme"));
    record.NormalTextColor = record.BorderColor = record.SelectedTextColor = kStale;
    record.HighlightColor = RGB(0x1F, 0x5F, 0xBF);

    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(NULL, TRUE, &stream), S_OK);
    ASSERT_EQ(stream->Write(&record, sizeof record, nullptr), S_OK);
    // Write leaves the position at the end of the record. Without going back to the start, Load
    // would find nothing to read.
    LARGE_INTEGER start;
    start.QuadPart = 0;
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    PlayerRowPlugin& row = Row();
    EXPECT_EQ(row.Load(stream), S_OK);
    stream->Release();

    EXPECT_EQ(row.Settings.NormalTextColor, RGB(0xE6, 0xE8, 0xEB));
    EXPECT_EQ(row.Settings.BorderColor, RGB(0x33, 0x38, 0x3F));
    EXPECT_EQ(row.Settings.SelectedTextColor, kStale);
    EXPECT_EQ(row.Settings.HighlightColor, RGB(0x1F, 0x5F, 0xBF));
}

} // namespace
