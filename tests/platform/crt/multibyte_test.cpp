// Narrow text to UTF-16 through the platform's code pages, all UTF-8.
#include <windows.h>

#include "support/wtext.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// Fills the buffer before each call, so a unit that still holds this value was not written. No row
// expects a conversion to produce it.
constexpr WCHAR kSentinel = 0xAAAA;
constexpr DWORD kUntouched = 0xDEADBEEF;

using namespace std::string_literals;

// One call with its outcome: the return value, the last error and the units left in the buffer,
// which a failed call may already have written.
struct Row {
    const char* what;
    UINT codePage;
    DWORD flags;
    std::string input;
    // Zero is refused with ERROR_INVALID_PARAMETER.
    int inputLength; // -1: up to and including the terminator
    // Counted in UTF-16 units. Zero asks for the needed size, so "abc" with its terminator gives
    // 4.
    int capacity;
    int expected;
    DWORD error; // kUntouched: the last error stays as it was
    // Its length sets how many units are compared; an empty text checks none.
    WText units; // what the buffer holds afterwards, up to capacity
};

TEST(MultiByteToWideCharTest, ConvertsMeasuresAndFails) {
    // Expected once per undecodable piece: E2 82 begins a valid sequence and yields one, while ED
    // A0 80 yields three because A0 cannot follow ED.
    const WText R = TEXT("\xFFFD");
    // Literals are split after some hex escapes because a following "A" or "b" would be read as
    // another hex digit. The s suffix keeps the bytes after an embedded zero.
    const Row rows[] = {
        {"size query counts the terminator", CP_ACP, 0, "abc", -1, 0, 4, kUntouched, TEXT("")},
        {"terminated copy", CP_ACP, 0, "abc", -1, 4, 4, kUntouched, Units(TEXT("abc\0"))},
        {"two-byte sequence", CP_UTF8, 0, "Caf\xC3\xA9", -1, 8, 5, kUntouched, Units(TEXT("Caf\xE9\0"))},
        {"counted input has no terminator", CP_UTF8, 0, "abc", 3, 3, 3, kUntouched, TEXT("abc")},
        {"embedded NUL in counted input", CP_UTF8, 0, "a\0b"s, 3, 3, 3, kUntouched, Units(TEXT("a\0b"))},
        {"empty terminated text", CP_ACP, 0, "", -1, 1, 1, kUntouched, Units(TEXT("\0"))},
        {"supplementary code point", CP_UTF8, 0, "\xF0\x9F\x98\x80", 4, 2, 2, kUntouched, TEXT("\xD83D\xDE00")},
        {"buffer one unit short", CP_UTF8, 0, "abc", -1, 3, 0, ERROR_INSUFFICIENT_BUFFER, TEXT("abc")},
        {"surrogate pair does not fit", CP_UTF8, 0, "\xF0\x9F\x98\x80", 4, 1, 0, ERROR_INSUFFICIENT_BUFFER,
         TEXT("\xAAAA")},
        {"stray byte replaced", CP_UTF8, 0,
         "a\xFF"
         "b",
         3, 3, 3, kUntouched, TEXT("a") + R + TEXT("b")},
        {"truncated sequence is one replacement", CP_UTF8, 0,
         "\xE2\x82"
         "A",
         3, 2, 2, kUntouched, R + TEXT("A")},
        {"encoded surrogate", CP_UTF8, 0, "\xED\xA0\x80", 3, 3, 3, kUntouched, R + R + R},
        {"overlong NUL", CP_UTF8, 0, "\xC0\x80", 2, 2, 2, kUntouched, R + R},
        {"above U+10FFFF", CP_UTF8, 0, "\xF4\x90\x80\x80", 4, 4, 4, kUntouched, R + R + R + R},
        {"invalid input refused", CP_UTF8, MB_ERR_INVALID_CHARS, "a\xFF", 2, 0, 0, ERROR_NO_UNICODE_TRANSLATION,
         TEXT("")},
        {"valid input under the strict flag", CP_ACP, MB_ERR_INVALID_CHARS, "\xC3\xA9", 2, 1, 1, kUntouched,
         TEXT("\xE9")},
        {"precomposed is the ANSI page's default", CP_ACP, MB_PRECOMPOSED, "a", 1, 1, 1, kUntouched, TEXT("a")},
        {"thread and OEM pages are UTF-8 too", CP_THREAD_ACP, 0, "\xC3\xA9", 2, 1, 1, kUntouched, TEXT("\xE9")},
        {"OEM page", CP_OEMCP, 0, "\xC3\xA9", 2, 1, 1, kUntouched, TEXT("\xE9")},
        {"precomposed on the UTF-8 page", CP_UTF8, MB_PRECOMPOSED, "a", 1, 1, 0, ERROR_INVALID_FLAGS, TEXT("\xAAAA")},
        {"composite", CP_ACP, MB_COMPOSITE, "a", 1, 1, 0, ERROR_INVALID_FLAGS, TEXT("\xAAAA")},
        {"unknown code page", 1252, 0, "a", 1, 1, 0, ERROR_INVALID_PARAMETER, TEXT("\xAAAA")},
        {"zero input length", CP_UTF8, 0, "a", 0, 1, 0, ERROR_INVALID_PARAMETER, TEXT("\xAAAA")},
        {"negative capacity", CP_UTF8, 0, "a", 1, -1, 0, ERROR_INVALID_PARAMETER, TEXT("")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        WCHAR buffer[8];
        std::fill(std::begin(buffer), std::end(buffer), kSentinel);
        // Set afresh for each row, since a successful call is expected to leave the last error
        // alone.
        SetLastError(kUntouched);
        // c_str() supplies the terminator that a length of -1 relies on.
        int result = MultiByteToWideChar(row.codePage, row.flags, row.input.c_str(), row.inputLength,
                                         row.capacity > 0 ? buffer : nullptr, row.capacity);
        EXPECT_EQ(result, row.expected);
        EXPECT_EQ(GetLastError(), row.error);
        // Comparing by length rather than up to a zero covers embedded and final terminators. In
        // the row one unit short, "abc" must be there although the call returned 0.
        EXPECT_EQ(WText(buffer, row.units.size()), row.units);
        // Keeps the index inside the array: a capacity of -1 or 8 would fall outside its 8 units.
        if (row.capacity >= 0 && static_cast<size_t>(row.capacity) < std::size(buffer)) {
            EXPECT_EQ(buffer[row.capacity], kSentinel) << "written past the capacity";
        }
    }
}

TEST(MultiByteToWideCharTest, NullPointersAreInvalidParameters) {
    WCHAR buffer[2];
    SetLastError(kUntouched);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, nullptr, -1, buffer, 2), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // Reset so that the error left by the first call cannot satisfy the second check.
    SetLastError(kUntouched);
    // A null buffer is refused here because the capacity is 2; the size query above passes null
    // with 0.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "a", -1, nullptr, 2), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(MultiByteToWideCharTest, AnsiCodePageIsUtf8) { EXPECT_EQ(GetACP(), static_cast<UINT>(CP_UTF8)); }

} // namespace
