// Length, comparison, search and copy of 16-bit texts.
#include <windows.h>

#include "support/wtext.h"

#include <cerrno>

#include "platform/crt/crt_vectors.h"
#include "support/on_wine.h"

namespace {

using crt_test::ForEachCase;
using crt_test::U16;

// Buffers are filled with this value before a copy, so a unit the call never wrote stays
// recognisable. It differs from 0 and from the letters copied below, so padding, text and
// untouched space cannot be confused.
constexpr WCHAR kSentinel = 0xAAAA;

TEST(WcsicmpTest, AnswersTheRecordedDifference) {
    ForEachCase("_wcsicmp", [](const nlohmann::json& c) {
        WText a = U16(c.at("a")), b = U16(c.at("b"));
        // The exact number is compared, not just its sign.
        EXPECT_EQ(_wcsicmp(a.c_str(), b.c_str()), c.at("return").get<int>());
    });
}

// "_NLSCMPERROR ... errno EINVAL" for a null text (_wcsicmp's return
// value); Wine reads through the null pointer.
TEST(WcsicmpTest, NullTextIsAnInvalidParameter) {
    if (qtp::test::kOnWine) GTEST_SKIP() << "Wine reads through a null text";
    errno = 0;
    EXPECT_EQ(_wcsicmp(nullptr, TEXT("a")), _NLSCMPERROR);
    EXPECT_EQ(errno, EINVAL);
    // Cleared again because the first call left EINVAL behind, which would satisfy the second
    // check by itself.
    errno = 0;
    EXPECT_EQ(_wcsicmp(TEXT("a"), nullptr), _NLSCMPERROR);
    EXPECT_EQ(errno, EINVAL);
}

TEST(WcsstrTest, FindsTheRecordedOffset) {
    ForEachCase("wcsstr", [](const nlohmann::json& c) {
        WText haystack = U16(c.at("haystack")), needle = U16(c.at("needle"));
        const WCHAR* found = wcsstr(haystack.c_str(), needle.c_str());
        // Two empty texts must be caught before result_is_null is looked at, since the recorded
        // null would otherwise be demanded. Under Wine this case checks nothing.
        if (haystack.empty() && needle.empty()) {
            // The recording answers null here; the C standard and the
            // documented Windows behaviour answer the haystack itself.
            if (!qtp::test::kOnWine) {
                EXPECT_EQ(found, haystack.c_str());
            }
        } else if (c.at("result_is_null").get<bool>()) {
            EXPECT_EQ(found, nullptr);
        } else {
            // Stops this case before a null pointer enters the subtraction below; the return
            // leaves only the lambda.
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found - haystack.c_str(), c.at("result_offset").get<int>());
        }
    });
}

TEST(WcsstrTest, MutableFormAnswersAPointerIntoTheSameText) {
    // An array rather than a pointer to a literal, because the test writes through the pointer it
    // gets back.
    WCHAR text[] = TEXT("row-row");
    WCHAR* found = wcsstr(text, TEXT("-r"));
    ASSERT_EQ(found, text + 3);
    *found = TEXT('+');
    EXPECT_EQ(WText(text), TEXT("row+row"));
}

TEST(WcscmpTest, ComparesUnsignedUnits) {
    struct Row {
        const WCHAR* a;
        const WCHAR* b;
        int expected;
    };
    // The answers are exactly -1, 0 or 1. 0xFFFF against 0x61 gives 1, where a signed 16-bit
    // reading would see -1 and sort it first. "a" (0x61) follows "B" (0x42), so case is not
    // folded.
    const Row rows[] = {
        {TEXT("abc"), TEXT("abc"), 0},  {TEXT("abc"), TEXT("abd"), -1}, {TEXT("abd"), TEXT("abc"), 1},
        {TEXT("ab"), TEXT("abc"), -1},  {TEXT("abc"), TEXT("ab"), 1},   {TEXT(""), TEXT(""), 0},
        {TEXT("a"), TEXT("B"), 1},      {TEXT("\xFFFF"), TEXT("a"), 1}, {TEXT("\xD800"), TEXT("\x7FFF"), 1},
        {TEXT("Abc"), TEXT("abc"), -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(WText(row.a)) + " vs " + ::testing::PrintToString(WText(row.b)));
        EXPECT_EQ(wcscmp(row.a, row.b), row.expected);
    }
}

TEST(WcslenTest, CountsUnitsUpToTheTerminator) {
    EXPECT_EQ(wcslen(TEXT("")), 0u);
    EXPECT_EQ(wcslen(TEXT("Quillon Tunes")), 13u);
    EXPECT_EQ(wcslen(TEXT("\xD83D\xDE00")), 2u); // one code point, two units
    // The zero at index 1 ends the count, so the b behind it is never reached.
    const WCHAR embedded[] = {TEXT('a'), 0, TEXT('b'), 0};
    EXPECT_EQ(wcslen(embedded), 1u);
    if (!qtp::test::kOnWine) {
        EXPECT_EQ(wcslen(static_cast<const WCHAR*>(nullptr)), 0u); // the stand-in's own leniency
    }
}

TEST(WcschrTest, FindsTheFirstUnitOrTheTerminator) {
    // The units are a, 0xE9, z, 0xE9 and the terminator at index 4; z is no hex digit, so it ends
    // the escape. Searching for 0xE9 must answer index 1, not 3.
    const WCHAR* text = TEXT("a\xE9z\xE9");
    EXPECT_EQ(wcschr(text, 0xE9), text + 1);
    EXPECT_EQ(wcschr(text, TEXT('q')), nullptr);
    EXPECT_EQ(wcschr(text, 0), text + 4);
    WCHAR mutableText[] = TEXT("xy");
    WCHAR* found = wcschr(mutableText, TEXT('y'));
    ASSERT_EQ(found, mutableText + 1);
}

TEST(WcscpyTest, CopiesWithTheTerminatorAndNothingMore) {
    WCHAR buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), kSentinel);
    EXPECT_EQ(wcscpy(buffer, TEXT("abc")), buffer);
    // All eight units are compared, so both a missing terminator and a write behind it fail the
    // test.
    const WCHAR expected[8] = {TEXT('a'), TEXT('b'), TEXT('c'), 0, kSentinel, kSentinel, kSentinel, kSentinel};
    EXPECT_TRUE(std::equal(std::begin(buffer), std::end(buffer), expected));
}

TEST(WcsncpyTest, PadsWithZerosOrLeavesTheCopyUnterminated) {
    struct Row {
        const WCHAR* source;
        size_t count;
        WCHAR expected[6];
    };
    const WCHAR S = kSentinel;
    // Six expected units against a largest count of 5 leave at least one that must stay untouched.
    // "ab" with count 5 gives two letters, three zeros and one sentinel; "abc" with count 3 fills
    // the count exactly and gets no terminator.
    const Row rows[] = {
        {TEXT("ab"), 5, {TEXT('a'), TEXT('b'), 0, 0, 0, S}},
        {TEXT("abcde"), 3, {TEXT('a'), TEXT('b'), TEXT('c'), S, S, S}},
        {TEXT("abc"), 3, {TEXT('a'), TEXT('b'), TEXT('c'), S, S, S}},
        {TEXT("abc"), 0, {S, S, S, S, S, S}},
        {TEXT(""), 2, {0, 0, S, S, S, S}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(WText(row.source)) + " count " + std::to_string(row.count));
        WCHAR buffer[6];
        std::fill(std::begin(buffer), std::end(buffer), kSentinel);
        EXPECT_EQ(wcsncpy(buffer, row.source, row.count), buffer);
        EXPECT_TRUE(std::equal(std::begin(buffer), std::end(buffer), row.expected));
    }
}

} // namespace
