// The last release of a row deletes the label's font and the icon bitmap
// that the row owns, and gives back the module's count.
#include <gtest/gtest.h>

#include "support/gdi_count.h"

#include "plugin/player_row_plugin.h"
#include "server/module_state.h"

namespace {

// Builds a row for four mixes of owned font and icon by putting GDI handles straight into its
// Settings. One Release through the persistence face must then end the row, so the GDI object
// count and moduleLockCount return to their starting values.
TEST(RowDestruction, DeletesTheFontAndTheIconItOwns) {
    struct Case {
        const char* name;
        bool font;
        bool icon;
    } cases[] = {{"font and icon", true, true},
                 {"font alone", true, false},
                 {"icon alone", false, true},
                 {"neither", false, false}};
    for (const Case& c : cases) {
        DWORD before = GdiObjectCount();
        LONG locks = moduleLockCount;
        PlayerRowPlugin* row = new PlayerRowPlugin;
        EXPECT_EQ(moduleLockCount, locks + 1) << c.name;
        LOGFONTW font = {};
        font.lfHeight = -12;
        if (c.font) row->Settings.Font = CreateFontIndirectW(&font);
        if (c.icon) row->Settings.IconBitmap = CreateBitmap(16, 16, 1, 1, nullptr);
        if (GdiObjectsCounted()) {
            // The flags add as 0 or 1, so the font alone case expects before + 1 + 0.
            ASSERT_EQ(GdiObjectCount(), before + c.font + c.icon) << c.name;
        }
        // The handles are copied out because the row and its Settings are gone after the Release
        // below.
        HFONT madeFont = row->Settings.Font;
        HBITMAP madeIcon = row->Settings.IconBitmap;

        EXPECT_EQ(static_cast<IPersistStream*>(row)->Release(), 0u) << c.name;
        EXPECT_EQ(GdiObjectCount(), before) << c.name;
        EXPECT_EQ(moduleLockCount, locks) << c.name;
        if (madeFont) {
            EXPECT_EQ(GetObjectType(madeFont), 0u) << c.name << ": the font is gone";
        }
        if (madeIcon) {
            EXPECT_EQ(GetObjectType(madeIcon), 0u) << c.name << ": the icon is gone";
        }
    }
}

} // namespace
