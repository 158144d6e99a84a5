// WideString from the module's string table.
#include "toolkit/wide_string.h"

#include <string>

#include <gtest/gtest.h>

#include "support/wtext.h"

#include "resources/resource.h"

namespace {

WText Text(const WideString& s) { return s.GetBuffer(); }

// The test program carries the module's resources, so its own handle finds
// them.
HINSTANCE Program() { return GetModuleHandleW(nullptr); }

TEST(WideStringResourceTest, ConstructorLoadsTheStringTable) {
    ASSERT_TRUE(Program());
    const struct {
        UINT id;
        WText text;
    } rows[] = {
        {IDS_ATTR_FONT_FACE, TEXT("font-face")}, {IDS_ATTR_PADDING_LEFT, TEXT("padding-left")},
        {IDS_ATTR_FGCOLOR, TEXT("fgcolor")},     {IDS_ELEM_FORMAT, TEXT("format")},
        {IDS_ATTR_BGCOLOR, TEXT("bgcolor")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        WideString s(Program(), row.id);
        EXPECT_EQ(Text(s), row.text);
        EXPECT_EQ(s.GetLength(), static_cast<int>(row.text.size()));
    }
}

TEST(WideStringResourceTest, ConstructorGivesTheEmptyStringWhenThereIsNone) {
    EXPECT_EQ(Text(WideString(Program(), 5)), TEXT("")); // left out of its block
    EXPECT_EQ(Text(WideString(Program(), 21)), TEXT(""));
    EXPECT_EQ(Text(WideString(Program(), 1000)), TEXT("")); // no such block
    EXPECT_EQ(Text(WideString(HINSTANCE(nullptr), IDS_ATTR_FONT_FACE)), TEXT(""));
}

TEST(WideStringResourceTest, LoadFromResource) {
    WideString s(TEXT("before"));
    EXPECT_EQ(s.LoadFromResource(HINSTANCE(nullptr), IDS_ATTR_FONT_SIZE), 0);
    EXPECT_EQ(Text(s), TEXT("before")); // a null module changes nothing

    EXPECT_EQ(s.LoadFromResource(Program(), IDS_ATTR_FONT_SIZE), 1);
    EXPECT_EQ(Text(s), TEXT("font-size"));

    EXPECT_EQ(s.LoadFromResource(Program(), 11), 0); // ids 11..14 have no string
    EXPECT_EQ(Text(s), TEXT(""));
}

} // namespace
