// WideString: construction, assignment, comparison, joining, replacement,
// trimming and searching, with the blocks each operation makes.
#include "toolkit/wide_string.h"

#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "module/toolkit/allocation_log.h"

namespace {

using Sizes = std::vector<std::size_t>;

std::u16string Text(const WideString& s) { return s.GetBuffer(); }

// Bytes of a block for a text of that many units.
std::size_t Block(std::size_t units) { return (units + 1) * sizeof(WCHAR); }

TEST(WideStringTest, EmptyStringIsOneZeroUnit) {
    AllocationLog log;
    WideString s;
    ASSERT_NE(s.GetBuffer(), nullptr);
    EXPECT_EQ(s.GetBuffer()[0], 0);
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_EQ(log.Sizes(), Sizes{Block(0)});
}

TEST(WideStringTest, IntegerGivesItsDecimalText) {
    const struct {
        int value;
        std::u16string text;
    } rows[] = {{0, u"0"}, {7, u"7"}, {-5, u"-5"}, {INT_MAX, u"2147483647"}, {INT_MIN, u"-2147483648"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        AllocationLog log;
        WideString s(row.value);
        EXPECT_EQ(Text(s), row.text);
        EXPECT_EQ(s.GetLength(), static_cast<int>(row.text.size()));
        EXPECT_EQ(log.Sizes(), (Sizes{Block(0), Block(row.text.size())}));
    }
}

TEST(WideStringTest, WideTextIsCopiedIntoAnExactBlock) {
    WCHAR source[] = u"abc";
    AllocationLog log;
    WideString s(source);
    source[0] = u'x';
    EXPECT_EQ(Text(s), u"abc");
    EXPECT_NE(s.GetBuffer(), source);
    EXPECT_EQ(log.Sizes(), (Sizes{Block(0), Block(3)}));
    EXPECT_EQ(log.Releases(), 1u);  // the first empty block
}

TEST(WideStringTest, NullTextsGiveTheEmptyString) {
    EXPECT_EQ(Text(WideString(static_cast<const WCHAR*>(nullptr))), u"");
    EXPECT_EQ(Text(WideString(static_cast<const CHAR*>(nullptr))), u"");
}

TEST(WideStringTest, NarrowTextIsConvertedFromTheAnsiCodePage) {
    // The ANSI code page of the platform stand-in is UTF-8.
    EXPECT_EQ(Text(WideString("font-face")), u"font-face");
    EXPECT_EQ(Text(WideString("Caf\xC3\xA9")), u"Caf\xE9");
    EXPECT_EQ(Text(WideString("")), u"");
    EXPECT_EQ(Text(WideString("\xFF")), u"\xFFFD");
}

TEST(WideStringTest, CopyOwnsItsOwnBlock) {
    WideString original(u"row");
    WideString copy(original);
    EXPECT_NE(copy.GetBuffer(), original.GetBuffer());
    copy.GetBuffer()[0] = u'c';
    EXPECT_EQ(Text(original), u"row");
    EXPECT_EQ(Text(copy), u"cow");
}

TEST(WideStringTest, AssignReplacesTheBlock) {
    WideString s(u"old");
    AllocationLog log;
    WCHAR* result = s.Assign(u"newer");
    EXPECT_EQ(result, s.GetBuffer());
    EXPECT_EQ(Text(s), u"newer");
    EXPECT_EQ(log.Sizes(), Sizes{Block(5)});
    EXPECT_EQ(log.Releases(), 1u);
    s.Assign(static_cast<const WCHAR*>(nullptr));
    EXPECT_EQ(Text(s), u"");
    WideString other(u"other");
    s.Assign(other);
    EXPECT_EQ(Text(s), u"other");
    EXPECT_NE(s.GetBuffer(), other.GetBuffer());
}

TEST(WideStringTest, AssignFromItsOwnBlock) {
    WideString s(u"colorscheme");
    s.Assign(s.GetBuffer());
    EXPECT_EQ(Text(s), u"colorscheme");
    s.Assign(s.GetBuffer() + 5);  // a tail of its own text
    EXPECT_EQ(Text(s), u"scheme");
    s.Assign(s);
    EXPECT_EQ(Text(s), u"scheme");
}

TEST(WideStringTest, EqualsComparesUnitForUnit) {
    const struct {
        const WCHAR* a;
        const WCHAR* b;
        int equal;
    } rows[] = {
        {u"abc", u"abc", 1}, {u"Abc", u"abc", 0}, {u"ab", u"abc", 0}, {u"abc", u"ab", 0}, {u"", u"", 1},
        {u"\xE9", u"e", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(std::u16string(row.a)) + " vs " +
                     ::testing::PrintToString(std::u16string(row.b)));
        WideString a(row.a);
        EXPECT_EQ(a.Equals(row.b), row.equal);
        EXPECT_EQ(a.Equals(WideString(row.b)), row.equal);
    }
}

TEST(WideStringTest, ConcatLeavesBothOperands) {
    const struct {
        const WCHAR* a;
        const WCHAR* b;
        std::u16string joined;
    } rows[] = {
        {u"ab", u"cd", u"abcd"}, {u"50%", u"%s", u"50%%s"}, {u"%d", u"", u"%d"}, {u"", u"", u""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.joined));
        WideString a(row.a), b(row.b);
        WideString joined = a.Concat(b);
        EXPECT_EQ(Text(joined), row.joined);
        EXPECT_EQ(joined.GetLength(), static_cast<int>(row.joined.size()));
        EXPECT_EQ(Text(a), row.a);
        EXPECT_EQ(Text(b), row.b);
    }
}

TEST(WideStringTest, AppendChangesThisStringAndAnswersACopy) {
    WideString s(u"Quillon");
    WideString result = s.Append(u" Tunes");
    EXPECT_EQ(Text(s), u"Quillon Tunes");
    EXPECT_EQ(Text(result), u"Quillon Tunes");
    EXPECT_NE(result.GetBuffer(), s.GetBuffer());
    s.Append(WideString(u" 100%"));
    EXPECT_EQ(Text(s), u"Quillon Tunes 100%");
}

TEST(WideStringTest, AppendToItself) {
    WideString s(u"ab");
    s.Append(s);
    EXPECT_EQ(Text(s), u"abab");
    s.Append(s.GetBuffer() + 3);
    EXPECT_EQ(Text(s), u"ababb");
}

TEST(WideStringTest, ReplaceAllTable) {
    const struct {
        const WCHAR* text;
        const WCHAR* pattern;
        const WCHAR* replacement;
        std::u16string result;
        int count;
    } rows[] = {
        {u"aaa", u"aa", u"b", u"ba", 1},  // matches do not overlap
        {u"aa", u"a", u"aa", u"aaaa", 2},  // a replacement is never searched
        {u"abcabc", u"abc", u"", u"", 2},
        {u"a.b.c", u".", u"::", u"a::b::c", 2},
        {u"xabx", u"x", u"xx", u"xxabxx", 2},
        {u"&amp;lt;", u"&amp;", u"&", u"&lt;", 1},
        {u"abc", u"abcd", u"x", u"abc", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(std::u16string(row.text)) + " " +
                     ::testing::PrintToString(std::u16string(row.pattern)) + " -> " +
                     ::testing::PrintToString(std::u16string(row.replacement)));
        WideString s(row.text);
        AllocationLog log;
        EXPECT_EQ(s.ReplaceAll(row.pattern, row.replacement), row.count);
        EXPECT_EQ(Text(s), row.result);
        // One block, exactly the result's size, or none when nothing matched.
        EXPECT_EQ(log.Sizes(), row.count ? Sizes{Block(row.result.size())} : Sizes{});
    }
}

TEST(WideStringTest, ReplaceAllThatFindsNothingKeepsTheBlock) {
    const struct {
        const WCHAR* text;
        const WCHAR* pattern;
    } rows[] = {{u"abc", u"x"}, {u"abc", u""}, {u"", u"a"}, {u"", u""}};
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(std::u16string(row.text)) + " " +
                     ::testing::PrintToString(std::u16string(row.pattern)));
        WideString s(row.text);
        const WCHAR* before = s.GetBuffer();
        AllocationLog log;
        EXPECT_EQ(s.ReplaceAll(row.pattern, u"y"), 0);
        EXPECT_EQ(s.GetBuffer(), before);
        EXPECT_EQ(Text(s), row.text);
        EXPECT_TRUE(log.Sizes().empty());
        EXPECT_EQ(log.Releases(), 0u);
    }
}

TEST(WideStringTest, ReplaceAllWithArgumentsFromItsOwnBlock) {
    WideString s(u"abab");
    EXPECT_EQ(s.ReplaceAll(s.GetBuffer() + 2, u"x"), 2);  // the pattern "ab" is the string's tail
    EXPECT_EQ(Text(s), u"xx");
    WideString t(u"a-b");
    EXPECT_EQ(t.ReplaceAll(u"-", t.GetBuffer()), 1);  // the replacement is the whole text
    EXPECT_EQ(Text(t), u"aa-bb");
}

TEST(WideStringTest, TrimTrailingSpacesInPlace) {
    const struct {
        const WCHAR* text;
        std::u16string trimmed;
    } rows[] = {
        {u"ab  ", u"ab"}, {u"   ", u""}, {u"ab\t", u"ab\t"}, {u" a b ", u" a b"}, {u"", u""}, {u"ab \t ", u"ab \t"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(std::u16string(row.text)));
        WideString s(row.text);
        const WCHAR* before = s.GetBuffer();
        AllocationLog log;
        EXPECT_EQ(s.TrimTrailingSpaces(), static_cast<int>(row.trimmed.size()));
        EXPECT_EQ(Text(s), row.trimmed);
        EXPECT_EQ(s.GetBuffer(), before);
        EXPECT_TRUE(log.Sizes().empty());
    }
}

TEST(WideStringTest, ClearMakesAFreshEmptyBlock) {
    WideString s(u"text");
    AllocationLog log;
    s.Clear();
    EXPECT_EQ(Text(s), u"");
    EXPECT_EQ(log.Sizes(), Sizes{Block(0)});
    EXPECT_EQ(log.Releases(), 1u);
}

TEST(WideStringTest, IndexOfFindsTheFirstUnit) {
    WideString s(u"abcb");
    EXPECT_EQ(s.IndexOf(u'b'), 1);
    EXPECT_EQ(s.IndexOf(u'a'), 0);
    EXPECT_EQ(s.IndexOf(u'z'), -1);
    EXPECT_EQ(s.IndexOf(0), -1);  // the terminator is not part of the text
    EXPECT_EQ(s.IndexOf(0x10000 + u'c'), 2);  // only the low 16 bits count
    EXPECT_EQ(WideString().IndexOf(0), -1);
    EXPECT_EQ(WideString().IndexOf(u'a'), -1);
}

} // namespace
