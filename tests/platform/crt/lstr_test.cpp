// lstrcmpW, lstrcmpiW and lstrlenW.
#include <windows.h>

#include "support/wtext.h"
#include "support/on_wine.h"

#include <gtest/gtest.h>

namespace {

struct Row {
    const WCHAR* a;
    const WCHAR* b;
    int cmp;  // lstrcmpW
    int cmpi; // lstrcmpiW
};

WText Show(const WCHAR* text) { return text ? WText(text) : TEXT("(null)"); }

TEST(LstrcmpTest, OrdersAsTheDefaultWordSort) {
    const Row rows[] = {
        {TEXT("italics"), TEXT("italics"), 0, 0},
        {TEXT("bold"), TEXT("Bold"), -1, 0}, // lower case first, equal without case
        {TEXT("a"), TEXT("B"), -1, -1},      // alphabetic, not by code (0x61 > 0x42)
        {TEXT("B"), TEXT("a"), 1, 1},
        {TEXT("abc"), TEXT("abcd"), -1, -1},
        {TEXT("!"), TEXT("0"), -1, -1},        // symbols before digits
        {TEXT("9"), TEXT("a"), -1, -1},        // digits before letters
        {TEXT("z"), TEXT("\x3B1"), -1, -1},    // Latin before other scripts
        {TEXT("e"), TEXT("\xE9"), -1, -1},     // plain before accented
        {TEXT("\xE9"), TEXT("f"), -1, -1},     // the accent does not move a letter past the next
        {TEXT("\xC9"), TEXT("\xE9"), 1, 0},    // accented capitals fold for lstrcmpiW
        {TEXT("\x414"), TEXT("\x434"), 1, 0},  // Cyrillic capitals too
        {TEXT("coop"), TEXT("co-op"), -1, -1}, // the hyphen counts only after the letters
        {TEXT("co-op"), TEXT("cop"), -1, -1},
        {TEXT("SmartPhone"), TEXT("smartphone"), 1, 0},

        {nullptr, TEXT(""), -1, -1},
        {TEXT(""), nullptr, 1, 1},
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
    EXPECT_NE(lstrcmpW(TEXT("a-b"), TEXT("a'b")), 0);
    EXPECT_NE(lstrcmpW(TEXT("a\x01"), TEXT("a\x02")), 0);
    EXPECT_NE(lstrcmpiW(TEXT("\x100"), TEXT("\x102")), 0);
    // The stand-in's own rule, which keeps every two texts apart: Wine sorts
    // a sharp s as "ss" and calls the two equal.
    if (!qtp::test::kOnWine) {
        EXPECT_EQ(lstrcmpW(TEXT("stra\xDF") TEXT("e"), TEXT("strasse")), 1);
        EXPECT_EQ(lstrcmpiW(TEXT("strasse"), TEXT("stra\xDF") TEXT("e")), -1);
    }
}

TEST(LstrlenTest, CountsUnits) {
    EXPECT_EQ(lstrlenW(TEXT("Quillon Tunes")), 13);
    EXPECT_EQ(lstrlenW(TEXT("")), 0);
    EXPECT_EQ(lstrlenW(nullptr), 0);
}

} // namespace
