// WideString::Format: the growing capacities and how formatting ends.
#include "toolkit/wide_string.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/wtext.h"

#include "module/toolkit/allocation_log.h"

namespace {

using Sizes = std::vector<std::size_t>;

WText Text(const WideString& s) { return s.GetBuffer(); }

std::size_t Block(std::size_t units) { return (units + 1) * sizeof(WCHAR); }

TEST(WideStringFormatTest, NullFormatChangesNothing) {
    WideString s(TEXT("kept"));
    const WCHAR* before = s.GetBuffer();
    AllocationLog log;
    s.Format(nullptr);
    EXPECT_EQ(s.GetBuffer(), before);
    EXPECT_EQ(Text(s), TEXT("kept"));
    EXPECT_TRUE(log.Sizes().empty());
}

TEST(WideStringFormatTest, OutputThatFillsTheFirstCapacityExactly) {
    WideString s;
    AllocationLog log;
    s.Format(TEXT("%d"), -123);
    EXPECT_EQ(Text(s), TEXT("-123"));
    // One attempt with capacity 4 (a block of 5), then the string's own block.
    EXPECT_EQ(log.Sizes(), (Sizes{Block(4), Block(4)}));
    EXPECT_EQ(log.Releases(), 2u); // the attempt's block and the old text
}

TEST(WideStringFormatTest, CapacityGrowsByTheFormatLength) {
    WideString s;
    AllocationLog log;
    s.Format(TEXT("%s"), TEXT("HomeScreen"));
    EXPECT_EQ(Text(s), TEXT("HomeScreen"));
    // Capacities 4, 6 and 8 are too small; 10 fits.
    EXPECT_EQ(log.Sizes(), (Sizes{Block(4), Block(6), Block(8), Block(10), Block(10)}));
}

TEST(WideStringFormatTest, EmptyFormatGivesTheEmptyStringAtOnce) {
    WideString s(TEXT("old"));
    AllocationLog log;
    s.Format(TEXT(""));
    EXPECT_EQ(Text(s), TEXT(""));
    EXPECT_EQ(log.Sizes(), (Sizes{Block(0), Block(0)}));
}

TEST(WideStringFormatTest, DirectivesOfThePlatform) {
    WideString s;
    s.Format(TEXT("%s=%d%%, %S"), TEXT("volume"), 80, "narrow");
    EXPECT_EQ(Text(s), TEXT("volume=80%, narrow"));
    s.Format(TEXT("[%5s|%-3d]"), TEXT("ab"), 7);
    EXPECT_EQ(Text(s), TEXT("[   ab|7  ]"));
}

TEST(WideStringFormatTest, LongOutputOfAShortFormat) {
    WText long_text(1000, TEXT('x'));
    WideString s;
    s.Format(TEXT("%s"), long_text.c_str());
    EXPECT_EQ(Text(s), long_text);
}

// The bound is on one attempt, not on all of them together: a "%s" (two
// units an attempt) of 8,193 units is made, and so is an output that fills
// the largest capacity.
TEST(WideStringFormatTest, OutputsUpToTheLargestCapacityAreMade) {
    const WText text(8193, TEXT('z'));
    WideString s;
    s.Format(TEXT("%s"), text.c_str());
    EXPECT_EQ(Text(s), text);

    const WText tail(62, TEXT('-'));
    const WText fill(WideString::kFormatMaxCapacity - tail.size(), TEXT('z'));
    AllocationLog log;
    s.Format((TEXT("%s") + tail).c_str(), fill.c_str());
    EXPECT_EQ(Text(s), fill + tail);
    EXPECT_EQ(log.Sizes().back(), Block(WideString::kFormatMaxCapacity));
}

TEST(WideStringFormatTest, GivesUpBeforeAnAttemptPassesTheLargestCapacityAndKeepsTheText) {
    // A format of 64 units, which the output outgrows at every capacity.
    const WText format = TEXT("%s") + WText(62, TEXT('-'));
    const WText huge(WideString::kFormatMaxCapacity, TEXT('y'));
    WideString s(TEXT("kept"));
    AllocationLog log;
    s.Format(format.c_str(), huge.c_str());
    EXPECT_EQ(Text(s), TEXT("kept"));
    ASSERT_FALSE(log.Sizes().empty());
    EXPECT_EQ(log.Sizes().size(), WideString::kFormatMaxCapacity / 64 - 1) << "capacities 128, 192, ...";
    EXPECT_EQ(log.Sizes().back(), Block(WideString::kFormatMaxCapacity));
    EXPECT_EQ(log.Releases(), log.Sizes().size()); // every attempt's block is released
}

} // namespace
