// The CE_SCREEN_SIZE setting's form.
#include "gdi/objects.h"

#include "support/child_process.h"

#include <gtest/gtest.h>

#include <string>

// Checks the screen size setting in two stages: ParseScreenSize is called directly on a table of
// texts, then a probe process is run with CE_SCREEN_SIZE set and its printed size is compared. The
// first stage fixes which texts are refused, the second what a process does with them.
TEST(ScreenSize, ParsesWidthByHeight) {
    struct Case {
        const char* text;
        LONG width, height; // 0: refused
    };
    const Case cases[] = {
        {"176x220", 176, 220}, {"240X320", 240, 320},
        {"1x1", 1, 1},         {"16384x16384", 16384, 16384},
        {"0x220", 0, 0},       {"176x0", 0, 0},
        {"16385x10", 0, 0},    {"-5x10", 0, 0},
        {"176", 0, 0},         {"176x", 0, 0},
        {"x220", 0, 0},        {"176x220 ", 0, 0},
        {"176*220", 0, 0},     {"", 0, 0},
        {"abcxdef", 0, 0},     {"99999999999x1", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::optional<SIZE> size = ce::gdi::ParseScreenSize(c.text);
        // Width 0 alone marks a refused text, which is why the row for 176x0 expects 0, 0 and not
        // 176, 0.
        if (c.width == 0) {
            EXPECT_FALSE(size);
            continue;
        }
        ASSERT_TRUE(size);
        EXPECT_EQ(size->cx, c.width);
        EXPECT_EQ(size->cy, c.height);
    }
    EXPECT_FALSE(ce::gdi::ParseScreenSize(nullptr));
}

// A fresh process takes its screen from CE_SCREEN_SIZE, and the default for
// a value that is not a size.
TEST(ScreenSize, AProcessStartsWithTheScreenOfItsEnvironment) {
    struct Case {
        const char* value;
        const char* printed;
    };
    // An upper-case X is accepted, but the probe prints its own lower-case x.
    const Case cases[] = {{"240x320", "240x320"}, {"320X240", "320x240"}, {"big", "176x220"}, {"", "176x220"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        qtp::test::ChildResult child = qtp::test::RunChild(GDI_SCREEN_PROBE_PATH, {}, {{"CE_SCREEN_SIZE", c.value}});
        EXPECT_EQ(child.exitCode, 0);
        EXPECT_EQ(child.output, std::string(c.printed) + "\n");
    }
}
