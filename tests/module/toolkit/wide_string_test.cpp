// WideString: construction, assignment, comparison, joining, replacement,
// trimming and searching, with the blocks each operation makes.
#include "toolkit/wide_string.h"

#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/wtext.h"

#include "module/toolkit/allocation_log.h"

namespace {

using Sizes = std::vector<std::size_t>;

// Exercises WideString one operation at a time: each test builds a string, runs the call and
// compares the buffer, read as a WText, with the expected text. Where blocks matter, an
// AllocationLog is opened just before the operation, so blocks made earlier by the set-up stay out
// of its counts. Block gives the expected byte size, terminator included, and Sizes lists the
// blocks in the order they were made. Several tests pass pointers into the string's own buffer,
// which is where the order of copying and releasing matters.
WText Text(const WideString& s) { return s.GetBuffer(); }

// Bytes of a block for a text of that many units.
std::size_t Block(std::size_t units) { return (units + 1) * sizeof(WCHAR); }

TEST(WideStringTest, EmptyStringIsOneZeroUnit) {
    AllocationLog log;
    WideString s;
    ASSERT_NE(s.GetBuffer(), nullptr);
    EXPECT_EQ(s.GetBuffer()[0], 0);
    EXPECT_EQ(s.GetLength(), 0);
    // Even an empty string has a block, holding just the terminator: Block(0) is (0 + 1) *
    // sizeof(WCHAR), 2 bytes with 16-bit units.
    EXPECT_EQ(log.Sizes(), Sizes{Block(0)});
}

TEST(WideStringTest, IntegerGivesItsDecimalText) {
    // INT_MIN is the hard row: its magnitude is one more than INT_MAX, so a conversion that
    // negates the value as an int first would overflow.
    const struct {
        int value;
        WText text;
    } rows[] = {{0, TEXT("0")},
                {7, TEXT("7")},
                {-5, TEXT("-5")},
                {INT_MAX, TEXT("2147483647")},
                {INT_MIN, TEXT("-2147483648")}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        AllocationLog log;
        WideString s(row.value);
        EXPECT_EQ(Text(s), row.text);
        EXPECT_EQ(s.GetLength(), static_cast<int>(row.text.size()));
        // The empty block comes first and the text's own block second. For -5 that is Block(0) and
        // Block(2), 2 and 6 bytes.
        EXPECT_EQ(log.Sizes(), (Sizes{Block(0), Block(row.text.size())}));
    }
}

TEST(WideStringTest, WideTextIsCopiedIntoAnExactBlock) {
    WCHAR source[] = TEXT("abc");
    AllocationLog log;
    WideString s(source);
    // Changing the source after construction shows that the string holds a copy and not the
    // caller's pointer.
    source[0] = TEXT('x');
    EXPECT_EQ(Text(s), TEXT("abc"));
    EXPECT_NE(s.GetBuffer(), source);
    EXPECT_EQ(log.Sizes(), (Sizes{Block(0), Block(3)}));
    EXPECT_EQ(log.Releases(), 1u); // the first empty block
}

TEST(WideStringTest, NullTextsGiveTheEmptyString) {
    // The casts choose between the wide and the narrow constructor; a bare nullptr would fit both
    // and be ambiguous.
    EXPECT_EQ(Text(WideString(static_cast<const WCHAR*>(nullptr))), TEXT(""));
    EXPECT_EQ(Text(WideString(static_cast<const CHAR*>(nullptr))), TEXT(""));
}

TEST(WideStringTest, NarrowTextIsConvertedFromTheAnsiCodePage) {
    EXPECT_EQ(Text(WideString("font-face")), TEXT("font-face"));
    EXPECT_EQ(Text(WideString("")), TEXT(""));
    // The platform stand-in's ANSI code page is UTF-8; Wine's, in a fresh
    // English prefix, is Windows-1252.
    const UINT page = GetACP();
    // The expected texts below exist only for these two code pages, so the test stops on any
    // other.
    ASSERT_TRUE(page == CP_UTF8 || page == 1252) << page;
    if (page == CP_UTF8) {
        // In UTF-8 the bytes C3 A9 are one character and give the single unit E9. FF can't occur
        // in valid UTF-8, so it becomes the replacement character FFFD.
        EXPECT_EQ(Text(WideString("Caf\xC3\xA9")), TEXT("Caf\xE9"));
        EXPECT_EQ(Text(WideString("\xFF")), TEXT("\xFFFD"));
    } else {
        EXPECT_EQ(Text(WideString("Caf\xE9")), TEXT("Caf\xE9"));
        // Byte 80 is the euro sign in Windows-1252, unit 20AC. This row tells a real conversion
        // from a plain widening of bytes, which would give 0080 and still pass the E9 row.
        EXPECT_EQ(Text(WideString("\x80")), TEXT("\x20AC"));
    }
}

TEST(WideStringTest, CopyOwnsItsOwnBlock) {
    WideString original(TEXT("row"));
    WideString copy(original);
    EXPECT_NE(copy.GetBuffer(), original.GetBuffer());
    // Writing through the copy's buffer would change the original too if the two shared a block.
    copy.GetBuffer()[0] = TEXT('c');
    EXPECT_EQ(Text(original), TEXT("row"));
    EXPECT_EQ(Text(copy), TEXT("cow"));
}

TEST(WideStringTest, AssignReplacesTheBlock) {
    WideString s(TEXT("old"));
    // Opened after s is built, so the blocks of its constructor are not counted.
    AllocationLog log;
    // Assign returns the buffer in use after the call. A pointer taken from GetBuffer before it
    // refers to the released block.
    WCHAR* result = s.Assign(TEXT("newer"));
    EXPECT_EQ(result, s.GetBuffer());
    EXPECT_EQ(Text(s), TEXT("newer"));
    EXPECT_EQ(log.Sizes(), Sizes{Block(5)});
    // The one release is the block of "old"; unlike the constructors, Assign makes no empty block
    // in between.
    EXPECT_EQ(log.Releases(), 1u);
    s.Assign(static_cast<const WCHAR*>(nullptr));
    EXPECT_EQ(Text(s), TEXT(""));
    WideString other(TEXT("other"));
    s.Assign(other);
    EXPECT_EQ(Text(s), TEXT("other"));
    EXPECT_NE(s.GetBuffer(), other.GetBuffer());
}

TEST(WideStringTest, AssignFromItsOwnBlock) {
    WideString s(TEXT("colorscheme"));
    // The source lies in the block that is being replaced, so the new text has to be copied before
    // the old block is released.
    s.Assign(s.GetBuffer());
    EXPECT_EQ(Text(s), TEXT("colorscheme"));
    // Offset 5 skips "color" and leaves "scheme".
    s.Assign(s.GetBuffer() + 5); // a tail of its own text
    EXPECT_EQ(Text(s), TEXT("scheme"));
    s.Assign(s);
    EXPECT_EQ(Text(s), TEXT("scheme"));
}

TEST(WideStringTest, EqualsComparesUnitForUnit) {
    // The rows cover letter case, a prefix on either side, two empty texts and an accented letter
    // against its plain one. A comparison that stopped at the shorter text would take "ab" and
    // "abc" for equal.
    const struct {
        const WCHAR* a;
        const WCHAR* b;
        int equal;
    } rows[] = {
        {TEXT("abc"), TEXT("abc"), 1}, {TEXT("Abc"), TEXT("abc"), 0}, {TEXT("ab"), TEXT("abc"), 0},
        {TEXT("abc"), TEXT("ab"), 0},  {TEXT(""), TEXT(""), 1},       {TEXT("\xE9"), TEXT("e"), 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(WText(row.a)) + " vs " + ::testing::PrintToString(WText(row.b)));
        WideString a(row.a);
        EXPECT_EQ(a.Equals(row.b), row.equal);
        EXPECT_EQ(a.Equals(WideString(row.b)), row.equal);
    }
}

TEST(WideStringTest, ConcatLeavesBothOperands) {
    // The percent signs must come through as plain text. If an operand were used as a format
    // string, "%s" or "%d" would be expanded and the joined text would differ.
    const struct {
        const WCHAR* a;
        const WCHAR* b;
        WText joined;
    } rows[] = {
        {TEXT("ab"), TEXT("cd"), TEXT("abcd")},
        {TEXT("50%"), TEXT("%s"), TEXT("50%%s")},
        {TEXT("%d"), TEXT(""), TEXT("%d")},
        {TEXT(""), TEXT(""), TEXT("")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.joined));
        WideString a(row.a), b(row.b);
        WideString joined = a.Concat(b);
        EXPECT_EQ(Text(joined), row.joined);
        EXPECT_EQ(joined.GetLength(), static_cast<int>(row.joined.size()));
        // Concat puts its result in a new string, so both operands still hold their own text.
        EXPECT_EQ(Text(a), row.a);
        EXPECT_EQ(Text(b), row.b);
    }
}

TEST(WideStringTest, AppendChangesThisStringAndAnswersACopy) {
    WideString s(TEXT("Quillon"));
    WideString result = s.Append(TEXT(" Tunes"));
    EXPECT_EQ(Text(s), TEXT("Quillon Tunes"));
    EXPECT_EQ(Text(result), TEXT("Quillon Tunes"));
    // The answer has its own block, so later appends to s don't reach it.
    EXPECT_NE(result.GetBuffer(), s.GetBuffer());
    s.Append(WideString(TEXT(" 100%")));
    EXPECT_EQ(Text(s), TEXT("Quillon Tunes 100%"));
}

TEST(WideStringTest, AppendToItself) {
    WideString s(TEXT("ab"));
    // The argument is the string being changed. Its text must be read as it was before the call:
    // "ab" gives "abab", with no reading on into the part just added.
    s.Append(s);
    EXPECT_EQ(Text(s), TEXT("abab"));
    // Offset 3 of "abab" is its last "b", so one unit is added and the result is "ababb".
    s.Append(s.GetBuffer() + 3);
    EXPECT_EQ(Text(s), TEXT("ababb"));
}

TEST(WideStringTest, ReplaceAllTable) {
    // In the "&amp;lt;" row the new "&" is followed by "lt;" and the search goes on behind it, so
    // the result stays "&lt;" with a count of 1. The last row has a pattern longer than the text.
    const struct {
        const WCHAR* text;
        const WCHAR* pattern;
        const WCHAR* replacement;
        WText result;
        int count;
    } rows[] = {
        {TEXT("aaa"), TEXT("aa"), TEXT("b"), TEXT("ba"), 1},  // matches do not overlap
        {TEXT("aa"), TEXT("a"), TEXT("aa"), TEXT("aaaa"), 2}, // a replacement is never searched
        {TEXT("abcabc"), TEXT("abc"), TEXT(""), TEXT(""), 2},
        {TEXT("a.b.c"), TEXT("."), TEXT("::"), TEXT("a::b::c"), 2},
        {TEXT("xabx"), TEXT("x"), TEXT("xx"), TEXT("xxabxx"), 2},
        {TEXT("&amp;lt;"), TEXT("&amp;"), TEXT("&"), TEXT("&lt;"), 1},
        {TEXT("abc"), TEXT("abcd"), TEXT("x"), TEXT("abc"), 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(WText(row.text)) + " " + ::testing::PrintToString(WText(row.pattern)) +
                     " -> " + ::testing::PrintToString(WText(row.replacement)));
        WideString s(row.text);
        AllocationLog log;
        EXPECT_EQ(s.ReplaceAll(row.pattern, row.replacement), row.count);
        EXPECT_EQ(Text(s), row.result);
        // One block, exactly the result's size, or none when nothing matched.
        EXPECT_EQ(log.Sizes(), row.count ? Sizes{Block(row.result.size())} : Sizes{});
    }
}

TEST(WideStringTest, ReplaceAllThatFindsNothingKeepsTheBlock) {
    // An empty pattern counts as not found. Taken as a match it would fit at every position
    // without moving the search forward.
    const struct {
        const WCHAR* text;
        const WCHAR* pattern;
    } rows[] = {{TEXT("abc"), TEXT("x")}, {TEXT("abc"), TEXT("")}, {TEXT(""), TEXT("a")}, {TEXT(""), TEXT("")}};
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(WText(row.text)) + " " + ::testing::PrintToString(WText(row.pattern)));
        WideString s(row.text);
        const WCHAR* before = s.GetBuffer();
        AllocationLog log;
        EXPECT_EQ(s.ReplaceAll(row.pattern, TEXT("y")), 0);
        EXPECT_EQ(s.GetBuffer(), before);
        EXPECT_EQ(Text(s), row.text);
        EXPECT_TRUE(log.Sizes().empty());
        EXPECT_EQ(log.Releases(), 0u);
    }
}

TEST(WideStringTest, ReplaceAllWithArgumentsFromItsOwnBlock) {
    WideString s(TEXT("abab"));
    // Pattern and text share a block, so the old block must stay readable until the result is
    // complete. Both "ab" pairs match, giving "xx".
    EXPECT_EQ(s.ReplaceAll(s.GetBuffer() + 2, TEXT("x")), 2); // the pattern "ab" is the string's tail
    EXPECT_EQ(Text(s), TEXT("xx"));
    WideString t(TEXT("a-b"));
    // The "-" gives way to the whole old text: "a", then "a-b", then "b".
    EXPECT_EQ(t.ReplaceAll(TEXT("-"), t.GetBuffer()), 1); // the replacement is the whole text
    EXPECT_EQ(Text(t), TEXT("aa-bb"));
}

TEST(WideStringTest, TrimTrailingSpacesInPlace) {
    // Only the space character is trimmed. A tab ends the run, so "ab \t " loses just its last
    // space, and leading spaces stay.
    const struct {
        const WCHAR* text;
        WText trimmed;
    } rows[] = {
        {TEXT("ab  "), TEXT("ab")},    {TEXT("   "), TEXT("")}, {TEXT("ab\t"), TEXT("ab\t")},
        {TEXT(" a b "), TEXT(" a b")}, {TEXT(""), TEXT("")},    {TEXT("ab \t "), TEXT("ab \t")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(WText(row.text)));
        WideString s(row.text);
        const WCHAR* before = s.GetBuffer();
        AllocationLog log;
        // The return value is the length after trimming, 0 for a text of spaces alone.
        EXPECT_EQ(s.TrimTrailingSpaces(), static_cast<int>(row.trimmed.size()));
        EXPECT_EQ(Text(s), row.trimmed);
        // The block keeps its address and size; just the text in it gets shorter.
        EXPECT_EQ(s.GetBuffer(), before);
        EXPECT_TRUE(log.Sizes().empty());
    }
}

TEST(WideStringTest, ClearMakesAFreshEmptyBlock) {
    WideString s(TEXT("text"));
    AllocationLog log;
    s.Clear();
    EXPECT_EQ(Text(s), TEXT(""));
    EXPECT_EQ(log.Sizes(), Sizes{Block(0)});
    EXPECT_EQ(log.Releases(), 1u);
}

TEST(WideStringTest, IndexOfFindsTheFirstUnit) {
    WideString s(TEXT("abcb"));
    EXPECT_EQ(s.IndexOf(TEXT('b')), 1);
    EXPECT_EQ(s.IndexOf(TEXT('a')), 0);
    EXPECT_EQ(s.IndexOf(TEXT('z')), -1);
    EXPECT_EQ(s.IndexOf(0), -1);                  // the terminator is not part of the text
    // 0x10000 plus 'c' is 0x10063, whose low 16 bits are 0x0063, the 'c' at index 2.
    EXPECT_EQ(s.IndexOf(0x10000 + TEXT('c')), 2); // only the low 16 bits count
    EXPECT_EQ(WideString().IndexOf(0), -1);
    EXPECT_EQ(WideString().IndexOf(TEXT('a')), -1);
}

} // namespace
