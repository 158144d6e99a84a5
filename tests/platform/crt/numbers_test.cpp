// Text to integer and integer to text.
#include <windows.h>

#include "support/wtext.h"

#include <cerrno>

#include "platform/crt/crt_vectors.h"
#include "support/on_wine.h"

namespace {

using crt_test::ForEachCase;
using crt_test::U16;

TEST(WtolTest, AnswersTheRecordedValueAndErrno) {
    ForEachCase("_wtol", [](const nlohmann::json& c) {
        WText input = U16(c.at("input"));
        errno = 0;
        EXPECT_EQ(_wtol(input.c_str()), c.at("value").get<LONG>());
        EXPECT_EQ(errno, c.at("errno").get<int>());
    });
}

TEST(WtolTest, ClampsAtTheEdgesOfThirtyTwoBits) {
    struct Row {
        const WCHAR* input;
        LONG value;
        int error;
    };
    const Row rows[] = {
        {TEXT("2147483647"), 2147483647, 0},
        {TEXT("-2147483648"), INT32_MIN, 0},
        {TEXT("-2147483649"), INT32_MIN, ERANGE},
        {TEXT("4294967296"), INT32_MAX, ERANGE}, // would wrap to 0 in a 32-bit accumulator
        {TEXT("\xFF11\xFF12"), 12, 0},           // full-width digits
        {TEXT("+"), 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(WText(row.input)));
        errno = 0;
        EXPECT_EQ(_wtol(row.input), row.value);
        EXPECT_EQ(errno, row.error);
    }
}

TEST(WcstolTest, AnswersTheRecordedValuesEndsAndErrno) {
    ForEachCase("wcstol_wcstoul", [](const nlohmann::json& c) {
        WText input = U16(c.at("input"));
        int radix = c.at("base").get<int>();
        WCHAR* end = nullptr;
        errno = 0;
        EXPECT_EQ(wcstol(input.c_str(), &end, radix), c.at("wcstol").get<LONG>());
        EXPECT_EQ(end - input.c_str(), c.at("wcstol_end_offset").get<int>());
        EXPECT_EQ(errno, c.at("wcstol_errno").get<int>());
        end = nullptr;
        errno = 0;
        EXPECT_EQ(wcstoul(input.c_str(), &end, radix), c.at("wcstoul").get<ULONG>());
        EXPECT_EQ(end - input.c_str(), c.at("wcstoul_end_offset").get<int>());
        EXPECT_EQ(errno, c.at("wcstoul_errno").get<int>());
    });
}

TEST(WcstolTest, PrefixWithoutDigitsAndBadRadix) {
    const WCHAR* text = TEXT(" 0xg");
    WCHAR* end = nullptr;
    EXPECT_EQ(wcstol(text, &end, 16), 0);
    EXPECT_EQ(end, text); // "0x" alone is no number
    EXPECT_EQ(wcstol(TEXT("0"), &end, 0), 0);
    EXPECT_EQ(*end, 0); // a lone 0 in radix 0 is an octal digit
    errno = 0;
    text = TEXT("12");
    EXPECT_EQ(wcstol(text, &end, 37), 0);
    EXPECT_EQ(errno, EINVAL);
    // No number was read, so the end is the text itself (wcstol: "the
    // pointer to the character that stops the scan"); Wine leaves it alone.
    if (!qtp::test::kOnWine) {
        EXPECT_EQ(end, text);
    }
    EXPECT_EQ(wcstol(TEXT("zz"), nullptr, 36), 35 * 36 + 35);
}

TEST(LtowTest, WritesTheRecordedText) {
    ForEachCase("_ltow", [](const nlohmann::json& c) {
        WCHAR buffer[40];
        std::fill(std::begin(buffer), std::end(buffer), WCHAR(0xAAAA));
        WCHAR* result = _ltow(c.at("value").get<LONG>(), buffer, c.at("radix").get<int>());
        EXPECT_EQ(result == buffer, c.at("returns_buffer").get<bool>());
        EXPECT_EQ(WText(buffer), U16(c.at("result")));
    });
}

TEST(LtowTest, BadRadixGivesTheEmptyText) {
    WCHAR buffer[4] = {TEXT('x'), TEXT('x'), TEXT('x'), 0};
    // The radix is 2 to 36 (_ltow's parameters); Wine's runs past the
    // buffer with 1, the stand-in writes the empty text.
    if (!qtp::test::kOnWine) {
        errno = 0;
        EXPECT_EQ(_ltow(5, buffer, 1), buffer);
        EXPECT_EQ(buffer[0], 0);
        EXPECT_EQ(errno, EINVAL);
    }
    EXPECT_EQ(WText(_ltow(35, buffer, 36)), TEXT("z"));
}

} // namespace
