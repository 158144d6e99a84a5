// Colour values: "#RRGGBB" into a COLORREF, and the digits behind it.
#include <gtest/gtest.h>

#include <string>

#include "scheme/color_scheme.h"

namespace {

TEST(ParseHexColor, SevenCharactersRedGreenBlue) {
    constexpr COLORREF kUntouched = 0x00ABCDEF;
    const struct {
        const WCHAR* text;
        int result;
        COLORREF colour;
    } cases[] = {
        {TEXT("#1A2B3C"), 0, 0x003C2B1A}, {TEXT("X1A2B3C"), 0, 0x003C2B1A}, // the lead character is not examined
        {TEXT("#ff8000"), 0, 0x000080FF}, {TEXT("#FFFFFF"), 0, 0x00FFFFFF},
        {TEXT("#GG0000"), 0, 0}, // a non-digit counts as 0
        {TEXT("#1A2B3"), 87, kUntouched}, {TEXT("#1A2B3C0"), 87, kUntouched},
        {TEXT(""), 87, kUntouched},       {nullptr, 87, kUntouched},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? std::string(c.text, c.text + std::char_traits<WCHAR>::length(c.text)) : "null");
        COLORREF colour = kUntouched;
        EXPECT_EQ(ColorScheme::ParseHexColor(c.text, colour), c.result);
        EXPECT_EQ(colour, c.colour);
    }
}

TEST(HexDigitsToInt, DigitsOfEveryKind) {
    const struct {
        const WCHAR* digits;
        int count;
        int value;
    } cases[] = {
        {TEXT("1A"), 2, 26},
        {TEXT("ff"), 2, 255},
        {TEXT("Z9"), 2, 9},
        {TEXT("9Z"), 2, 144},
        {TEXT("\u01319"), 2, 25}, // U+0131 counts by its low eight bits, '1'
        {TEXT("\u01419"), 2, 9},  // U+0141: low bits 'A', which is no digit there
        {TEXT("1A"), 0, 0},
        {TEXT("1A"), -3, 0},
        {TEXT("1A"), 1, 1},
        {TEXT("7FFFFFFF"), 8, 0x7FFFFFFF},
        {TEXT("FFFFFFFF"), 8, -1},          // eight digits fill the 32 bits
        {TEXT("123456789"), 9, 0x23456789}, // of a longer run the last eight count
        {TEXT("1"), 3, 256},                // after the terminator every digit is 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.digits, c.digits + std::char_traits<WCHAR>::length(c.digits)) + " count " +
                     std::to_string(c.count));
        EXPECT_EQ(ColorScheme::HexDigitsToInt(c.digits, c.count), c.value);
    }
}

} // namespace
