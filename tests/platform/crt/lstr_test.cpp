// lstrcmpW, lstrcmpiW and lstrlenW.
#include <windows.h>

#include <gtest/gtest.h>

namespace {

struct Row {
    const WCHAR* a;
    const WCHAR* b;
    int cmp;   // lstrcmpW
    int cmpi;  // lstrcmpiW
};

std::u16string Show(const WCHAR* text) { return text ? std::u16string(text) : u"(null)"; }

TEST(LstrcmpTest, OrdersAsTheDefaultWordSort) {
    const Row rows[] = {
        {u"italics", u"italics", 0, 0},
        {u"bold", u"Bold", -1, 0},         // lower case first, equal without case
        {u"a", u"B", -1, -1},              // alphabetic, not by code (0x61 > 0x42)
        {u"B", u"a", 1, 1},
        {u"abc", u"abcd", -1, -1},
        {u"!", u"0", -1, -1},              // symbols before digits
        {u"9", u"a", -1, -1},              // digits before letters
        {u"z", u"\x3B1", -1, -1},          // Latin before other scripts
        {u"e", u"\xE9", -1, -1},           // plain before accented
        {u"\xE9", u"f", -1, -1},           // the accent does not move a letter past the next
        {u"\xC9", u"\xE9", 1, 0},          // accented capitals fold for lstrcmpiW
        {u"\x414", u"\x434", 1, 0},        // Cyrillic capitals too
        {u"coop", u"co-op", -1, -1},       // the hyphen counts only after the letters
        {u"co-op", u"cop", -1, -1},
        {u"SmartPhone", u"smartphone", 1, 0},
        {u"stra\xDF" u"e", u"strasse", 1, 1},
        {nullptr, u"", -1, -1},
        {u"", nullptr, 1, 1},
        {nullptr, nullptr, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(Show(row.a)) + " vs " + ::testing::PrintToString(Show(row.b)));
        EXPECT_EQ(lstrcmpW(row.a, row.b), row.cmp);
        EXPECT_EQ(lstrcmpiW(row.a, row.b), row.cmpi);
        if (row.a && row.b) {
            EXPECT_EQ(lstrcmpW(row.b, row.a), -row.cmp) << "not antisymmetric";
            EXPECT_EQ(lstrcmpiW(row.b, row.a), -row.cmpi) << "not antisymmetric";
        }
    }
}

TEST(LstrcmpTest, DifferentTextsNeverCompareEqual) {
    EXPECT_NE(lstrcmpW(u"a-b", u"a'b"), 0);
    EXPECT_NE(lstrcmpW(u"a\x01", u"a\x02"), 0);
    EXPECT_NE(lstrcmpiW(u"\x100", u"\x102"), 0);
}

TEST(LstrlenTest, CountsUnits) {
    EXPECT_EQ(lstrlenW(u"Quillon Tunes"), 13);
    EXPECT_EQ(lstrlenW(u""), 0);
    EXPECT_EQ(lstrlenW(nullptr), 0);
}

} // namespace
