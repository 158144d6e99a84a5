// Length, comparison, search and copy of 16-bit texts.
#include <windows.h>

#include <cerrno>

#include "platform/crt/crt_vectors.h"

namespace {

using crt_test::ForEachCase;
using crt_test::U16;

constexpr WCHAR kSentinel = 0xAAAA;

TEST(WcsicmpTest, AnswersTheRecordedDifference) {
    ForEachCase("_wcsicmp", [](const nlohmann::json& c) {
        std::u16string a = U16(c.at("a")), b = U16(c.at("b"));
        EXPECT_EQ(_wcsicmp(a.c_str(), b.c_str()), c.at("return").get<int>());
    });
}

TEST(WcsicmpTest, NullTextIsAnInvalidParameter) {
    errno = 0;
    EXPECT_EQ(_wcsicmp(nullptr, u"a"), _NLSCMPERROR);
    EXPECT_EQ(errno, EINVAL);
    errno = 0;
    EXPECT_EQ(_wcsicmp(u"a", nullptr), _NLSCMPERROR);
    EXPECT_EQ(errno, EINVAL);
}

TEST(WcsstrTest, FindsTheRecordedOffset) {
    ForEachCase("wcsstr", [](const nlohmann::json& c) {
        std::u16string haystack = U16(c.at("haystack")), needle = U16(c.at("needle"));
        const WCHAR* found = wcsstr(haystack.c_str(), needle.c_str());
        if (haystack.empty() && needle.empty()) {
            // The recording answers null here; the C standard and the
            // documented Windows behaviour answer the haystack itself.
            EXPECT_EQ(found, haystack.c_str());
        } else if (c.at("result_is_null").get<bool>()) {
            EXPECT_EQ(found, nullptr);
        } else {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found - haystack.c_str(), c.at("result_offset").get<int>());
        }
    });
}

TEST(WcsstrTest, MutableFormAnswersAPointerIntoTheSameText) {
    WCHAR text[] = u"row-row";
    WCHAR* found = wcsstr(text, u"-r");
    ASSERT_EQ(found, text + 3);
    *found = u'+';
    EXPECT_EQ(std::u16string(text), u"row+row");
}

TEST(WcscmpTest, ComparesUnsignedUnits) {
    struct Row {
        const WCHAR* a;
        const WCHAR* b;
        int expected;
    };
    const Row rows[] = {
        {u"abc", u"abc", 0},  {u"abc", u"abd", -1},    {u"abd", u"abc", 1},  {u"ab", u"abc", -1},
        {u"abc", u"ab", 1},   {u"", u"", 0},           {u"a", u"B", 1},      {u"\xFFFF", u"a", 1},
        {u"\xD800", u"\x7FFF", 1}, {u"Abc", u"abc", -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(std::u16string(row.a)) + " vs " +
                     ::testing::PrintToString(std::u16string(row.b)));
        EXPECT_EQ(wcscmp(row.a, row.b), row.expected);
    }
}

TEST(WcslenTest, CountsUnitsUpToTheTerminator) {
    EXPECT_EQ(wcslen(u""), 0u);
    EXPECT_EQ(wcslen(u"Quillon Tunes"), 13u);
    EXPECT_EQ(wcslen(u"\xD83D\xDE00"), 2u);  // one code point, two units
    const WCHAR embedded[] = {u'a', 0, u'b', 0};
    EXPECT_EQ(wcslen(embedded), 1u);
    EXPECT_EQ(wcslen(static_cast<const WCHAR*>(nullptr)), 0u);
}

TEST(WcschrTest, FindsTheFirstUnitOrTheTerminator) {
    const WCHAR* text = u"a\xE9z\xE9";
    EXPECT_EQ(wcschr(text, 0xE9), text + 1);
    EXPECT_EQ(wcschr(text, u'q'), nullptr);
    EXPECT_EQ(wcschr(text, 0), text + 4);
    WCHAR mutableText[] = u"xy";
    WCHAR* found = wcschr(mutableText, u'y');
    ASSERT_EQ(found, mutableText + 1);
}

TEST(WcscpyTest, CopiesWithTheTerminatorAndNothingMore) {
    WCHAR buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), kSentinel);
    EXPECT_EQ(wcscpy(buffer, u"abc"), buffer);
    const WCHAR expected[8] = {u'a', u'b', u'c', 0, kSentinel, kSentinel, kSentinel, kSentinel};
    EXPECT_TRUE(std::equal(std::begin(buffer), std::end(buffer), expected));
}

TEST(WcsncpyTest, PadsWithZerosOrLeavesTheCopyUnterminated) {
    struct Row {
        const WCHAR* source;
        size_t count;
        WCHAR expected[6];
    };
    const WCHAR S = kSentinel;
    const Row rows[] = {
        {u"ab", 5, {u'a', u'b', 0, 0, 0, S}},
        {u"abcde", 3, {u'a', u'b', u'c', S, S, S}},
        {u"abc", 3, {u'a', u'b', u'c', S, S, S}},
        {u"abc", 0, {S, S, S, S, S, S}},
        {u"", 2, {0, 0, S, S, S, S}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(std::u16string(row.source)) + " count " + std::to_string(row.count));
        WCHAR buffer[6];
        std::fill(std::begin(buffer), std::end(buffer), kSentinel);
        EXPECT_EQ(wcsncpy(buffer, row.source, row.count), buffer);
        EXPECT_TRUE(std::equal(std::begin(buffer), std::end(buffer), row.expected));
    }
}

} // namespace
