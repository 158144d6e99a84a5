// The emulator's own readers of outside text: the key script, and the
// lines on which the layout's rows start.
#include "host/home/key_script.h"
#include "host/home/layout.h"
#include "host/home/phone_clock.h"

#include <gtest/gtest.h>

namespace {

using home::KeyKind;

TEST(KeyScript, ItemsBecomeKeysWithTheirTimes) {
    std::string error;
    // Commas, spaces, tabs and newlines all separate items. Two items may share a time, here 1500,
    // and keep the order of the script.
    auto keys =
        home::ParseKeyScript("down@0, right@500\taction@1500\nleft@1500 scheme:dark@3000", {"light", "dark"}, &error);
    ASSERT_TRUE(keys) << error;
    struct Expected {
        DWORD at;
        KeyKind kind;
        const char* scheme;
    } const expected[] = {{0, home::KeyDown, ""},
                          {500, home::KeyRight, ""},
                          {1500, home::KeyAction, ""},
                          {1500, home::KeyLeft, ""},
                          {3000, home::KeyScheme, "dark"}};
    // The sizes must agree before the loop, which indexes both lists by the same `i`.
    ASSERT_EQ(keys->size(), std::size(expected));
    for (std::size_t i = 0; i < keys->size(); ++i) {
        EXPECT_EQ((*keys)[i].at, expected[i].at) << i;
        EXPECT_EQ((*keys)[i].kind, expected[i].kind) << i;
        EXPECT_EQ((*keys)[i].scheme, expected[i].scheme) << i;
    }
    // A blank script is valid and gives an empty list, which differs from the failed result of a
    // bad one.
    EXPECT_TRUE(home::ParseKeyScript("  ", {}, &error)->empty());
}

// Messages are matched in part, so only some cases pin the item's number, counted from 1. 86400001
// is one past the largest time allowed. Times may repeat but not go back: 9 after 10 is refused.
TEST(KeyScript, EachBadItemIsNamed) {
    struct Case {
        const char* script;
        const char* message;
    } const cases[] = {
        {"down", "item 1 \"down\": give KEY@MS"},
        {"@5", "item 1 \"@5\": give KEY@MS"},
        {"down@", "item 1 \"down@\": the time \"\" is not a number"},
        {"down@-5", "the time \"-5\" is not a number"},
        {"down@5ms", "the time \"5ms\" is not a number"},
        {"down@86400001", "the time \"86400001\" is not a number of milliseconds from 0 to 86400000"},
        {"down@0 jump@1", "item 2 \"jump@1\": unknown key \"jump\""},
        {"Down@0", "unknown key \"Down\""},
        {"scheme:night@0", "no scheme is named \"night\" (schemes: light, dark)"},
        {"up@10 down@9", "item 2 \"down@9\": comes before the item ahead of it (10 ms)"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(home::ParseKeyScript(c.script, {"light", "dark"}, &error)) << c.script;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.script << ": " << error;
    }
}

TEST(LayoutLines, ChildrenOfTheDocumentElementAreFoundPastCommentsAndNesting) {
    const std::string xml =
        "<?xml version=\"1.0\"?>\n"           // 1
        "<!-- <text>not a row</text> -->\n"   // 2
        "<home a=\"x > y\">\n"                // 3
        "  <scheme><color name=\"c\"/>\n"     // 4
        "  </scheme>\n"                       // 5
        "  <text><![CDATA[<text>]]></text>\n" // 6
        "  <plugin clsid=\"{...}\"\n"         // 7
        "     padding-left=\"4\"><format/>\n" // 8
        "  </plugin><text/>\n"                // 9
        "</home>\n";
    // Lines count from 1, and a child counts where its tag opens: the plugin is 7 although its
    // attributes run on to 8, and the last text is 9 although it follows a closing tag. The
    // comment on 2, the quoted > on 3, the CDATA on 6 and the nested color and format add nothing.
    EXPECT_EQ(home::ChildLines(xml), (std::vector<int>{4, 6, 7, 9}));
}

TEST(PhoneClock, DatesAreReadOnlyWhenTheyExist) {
    home::CivilTime t;
    ASSERT_TRUE(home::ParseCivilTime("2026-12-22T09:41", &t));
    EXPECT_EQ(home::DateText(t), "Tuesday, 22 December");
    EXPECT_EQ(home::ClockText(t), "09:41");
    // A space is accepted in place of the T between date and time.
    EXPECT_TRUE(home::ParseCivilTime("2024-02-29 23:59", &t)) << "a leap day";
    // Each string breaks one rule: days and months that do not exist, hour 24, minute 60, a
    // missing time, a one-digit hour, trailing text, a sign, a year before 1970, and nothing at
    // all.
    for (const char* bad :
         {"2026-02-29T10:00", "2026-13-01T10:00", "2026-04-31T10:00", "2026-12-22T24:00", "2026-12-22T09:60",
          "2026-12-22", "2026-12-22T9:41", "2026-12-22T09:41Z", "+026-12-22T09:41", "1969-12-31T23:59", ""})
        EXPECT_FALSE(home::ParseCivilTime(bad, &t)) << bad;
}

// Starts one minute before a leap day. 59999 ms still shows 23:59, and 60000 reaches 29 February;
// one day more is 1 March, and 307 days more is 1 January. The ULL keeps that last product, over
// 26 billion, from overflowing 32 bits.
TEST(PhoneClock, EmulatedTimeCarriesIntoTheDateAndTheYear) {
    home::CivilTime start;
    ASSERT_TRUE(home::ParseCivilTime("2024-02-28T23:59", &start));
    struct Case {
        unsigned long long ms;
        const char* clock;
        const char* date;
    } const cases[] = {
        {59999, "23:59", "Wednesday, 28 February"},
        {60000, "00:00", "Thursday, 29 February"},
        {60000ULL + 86400000ULL, "00:00", "Friday, 1 March"},
        {60000ULL + 86400000ULL * 307, "00:00", "Wednesday, 1 January"}, // 2025
    };
    for (const Case& c : cases) {
        // The time is counted from `start` in each case, not from the previous result.
        home::CivilTime t = home::After(start, c.ms);
        EXPECT_EQ(home::ClockText(t), c.clock) << c.ms;
        EXPECT_EQ(home::DateText(t), c.date) << c.ms;
    }
}

} // namespace
