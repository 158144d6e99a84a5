// The wide formatter.
#include <windows.h>

#include "support/wtext.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <string>

#include "platform/crt/crt_vectors.h"
#include "support/on_wine.h"

namespace {

using crt_test::ForEachCase;
using crt_test::U16;

constexpr WCHAR kSentinel = 0xAAAA;

// The recorded calls, by their "args" description.
int CallRecorded(const std::string& args, WCHAR* buffer, size_t count, const WCHAR* format) {
    static const std::map<std::string, std::function<int(WCHAR*, size_t, const WCHAR*)>> calls = {
        {"-123", [](WCHAR* b, size_t n, const WCHAR* f) { return _snwprintf(b, n, f, -123); }},
        {"42", [](WCHAR* b, size_t n, const WCHAR* f) { return _snwprintf(b, n, f, 42); }},
        {"L\"HomeScreen\" (10 chars, wide)",
         [](WCHAR* b, size_t n, const WCHAR* f) { return _snwprintf(b, n, f, TEXT("HomeScreen")); }},
        {"\"HomeScreen\" (10 chars, narrow char*)",
         [](WCHAR* b, size_t n, const WCHAR* f) { return _snwprintf(b, n, f, "HomeScreen"); }},
        {"L\"abcdefgh\" (8 chars; output 10 chars)",
         [](WCHAR* b, size_t n, const WCHAR* f) { return _snwprintf(b, n, f, TEXT("abcdefgh")); }},
        {"NULL wchar_t*",
         [](WCHAR* b, size_t n, const WCHAR* f) { return _snwprintf(b, n, f, static_cast<const WCHAR*>(nullptr)); }},
        {"7, 3, 255, 255, L'Z'",
         [](WCHAR* b, size_t n, const WCHAR* f) { return _snwprintf(b, n, f, 7, 3, 255, 255, TEXT('Z')); }},
    };
    auto call = calls.find(args);
    if (call == calls.end()) {
        ADD_FAILURE() << "no replay for the recorded arguments " << args;
        return INT_MIN;
    }
    return call->second(buffer, count, format);
}

TEST(VsnwprintfTest, WritesTheRecordedUnitsAndAnswer) {
    ForEachCase("_vsnwprintf", [](const nlohmann::json& c) {
        WCHAR buffer[16];
        std::fill(std::begin(buffer), std::end(buffer), kSentinel);
        WText format = U16(c.at("fmt"));
        size_t count = c.at("n").get<size_t>();
        EXPECT_EQ(CallRecorded(c.at("args").get<std::string>(), buffer, count, format.c_str()),
                  c.at("return").get<int>());
        const auto& units = c.at("buffer_units");
        ASSERT_LE(units.size(), std::size(buffer));
        for (size_t i = 0; i < units.size(); ++i) {
            SCOPED_TRACE("unit " + std::to_string(i));
            EXPECT_EQ(buffer[i], std::stoul(units[i].get<std::string>(), nullptr, 16));
        }
    });
}

struct Row {
    const char* call;
    std::function<int(WCHAR*, size_t)> format;
    WText expected;
    bool standInOnly = false;
};

#define ROW(expected, ...)                                                                        \
    Row {                                                                                         \
#__VA_ARGS__, [](WCHAR * b, size_t n) { return _snwprintf(b, n, __VA_ARGS__); }, expected \
    }
// A row that Wine answers otherwise, its reason beside it.
#define STAND_IN_ROW(expected, ...)                                                                     \
    Row {                                                                                               \
#__VA_ARGS__, [](WCHAR * b, size_t n) { return _snwprintf(b, n, __VA_ARGS__); }, expected, true \
    }

WText PointerText(std::uintptr_t value) {
    WText text(2 * sizeof(void*), TEXT('0'));
    for (size_t i = text.size(); value; value >>= 4) text[--i] = TEXT("0123456789ABCDEF")[value & 15];
    return text;
}

TEST(VsnwprintfTest, DirectivesFlagsWidthsAndSizes) {
    const Row rows[] = {
        ROW(TEXT("   42|42   |+5| 5|-5"), TEXT("%5d|%-5d|%+d|% d|%+d"), 42, 42, 5, 5, -5),
        // "If 0 is specified for an integer format and a precision is also
        // present, the 0 is ignored" (printf flag directives); Wine pads.
        STAND_IN_ROW(TEXT("007||  -007|  007"), TEXT("%.3d|%.0d|%6.3d|%05.3d"), 7, 0, -7, 7),
        ROW(TEXT("-0042|+0042"), TEXT("%05d|%+05d"), -42, 42),
        ROW(TEXT("0xff|0XFF|0|010|0|10"), TEXT("%#x|%#X|%#x|%#o|%#o|%o"), 255, 255, 0, 8, 0, 8),
        ROW(TEXT("4294967295|ffffffff"), TEXT("%u|%x"), -1, -1),
        ROW(TEXT("-1|1|-32768"), TEXT("%hd|%hu|%hi"), 65535, 65537, 32768),
        ROW(TEXT("-5|4294967291"), TEXT("%ld|%lu"), LONG(-5), ULONG(-5)),
        ROW(TEXT("-9223372036854775808|123456789ab"), TEXT("%lld|%I64x"), INT64_MIN, 0x123456789ABull),
        ROW(TEXT("-1|abc|-2"), TEXT("%I32d|%Ix|%Id"), -1, std::uintptr_t(0xABC), std::intptr_t(-2)),
        ROW(TEXT("   7|7   |7   |007|7"), TEXT("%*d|%-*d|%*d|%.*d|%.*d"), 4, 7, 4, 7, -4, 7, 3, 7, -1, 7),
        // Narrow texts are in the ANSI code page, UTF-8 on the stand-in and
        // Windows-1252 under Wine.
        STAND_IN_ROW(TEXT("\xE9|A|A|\x3A9|  x|\xFFFD"), TEXT("%c|%hc|%C|%lc|%3c|%hc"), 0xE9, 'A', 'A', 0x3A9, TEXT('x'),
                     0xC3),
        ROW(TEXT("    ab|ab    |000ab|ab"), TEXT("%6s|%-6s|%05s|%.2s"), TEXT("ab"), TEXT("ab"), TEXT("ab"),
            TEXT("abcd")),
        STAND_IN_ROW(TEXT("Caf\xE9|Caf\xFFFD|\xFFFD!|wide|wide"), TEXT("%S|%.4hs|%hs|%ws|%lS"), "Caf\xC3\xA9",
                     "Caf\xC3\xA9", "\xFF!", TEXT("wide"), TEXT("wide")),
        ROW(TEXT("(null)|(nu"), TEXT("%S|%.3s"), static_cast<const char*>(nullptr), static_cast<const WCHAR*>(nullptr)),
        ROW(TEXT("%|y|100"), TEXT("%%|%y|100%")),
        ROW(TEXT("50%%d"), TEXT("%s%s"), TEXT("50%"), TEXT("%d")),
        STAND_IN_ROW(TEXT("\xD83D\xDE00"), TEXT("%S"), "\xF0\x9F\x98\x80"), // a narrow code point above the BMP
        ROW(PointerText(0x1234) + TEXT("|") + PointerText(UINTPTR_MAX), TEXT("%p|%p"), reinterpret_cast<void*>(0x1234),
            reinterpret_cast<void*>(UINTPTR_MAX)),
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.call);
        if (qtp::test::kOnWine && row.standInOnly) continue;
        WCHAR buffer[128];
        std::fill(std::begin(buffer), std::end(buffer), kSentinel);
        int length = row.format(buffer, std::size(buffer));
        ASSERT_EQ(length, static_cast<int>(row.expected.size()));
        EXPECT_EQ(WText(buffer, length), row.expected);
        EXPECT_EQ(buffer[length], 0);
    }
}

// Reals as the device library writes them (the answers Wine's msvcrt gave):
// three exponent digits, halves of the exact value away from zero, and the
// non-finite values as digits "1.#INF", rounded at the precision.
TEST(VsnwprintfTest, RealsExponentsHalvesAndNonFiniteValues) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const Row rows[] = {
        ROW(TEXT("1.000000e+000|1.500000|0.0001|1e+020|-2.500000E-010"), TEXT("%e|%f|%g|%g|%E"), 1.0, 1.5, 0.0001, 1e20,
            -2.5e-10),
        ROW(TEXT("3|4|3.|3.e+000|0.3|0.3"), TEXT("%.0f|%.0f|%#.0f|%#.0e|%.1f|%.1f"), 2.5, 3.5, 3.0, 2.5, 0.25, 0.35),
        ROW(TEXT("-824095025543.195313"), TEXT("%f"), -824095025543.1953125), // a half far below the last bit
        ROW(TEXT("100000|1e+006|1.00000|1.00|3e+001| 10.0|-0001.00"), TEXT("%g|%g|%#g|%#.3g|%.0g|%5.1f|%+08.2f"),
            100000.0, 1000000.0, 1.0, 1.0, 25.0, 9.96, -1.005),
        ROW(TEXT("-0.000000|0.000e+000|4.94066e-324|1e-005"), TEXT("%f|%.3e|%g|%g"), -0.0, 0.0, 5e-324, 1e-5),
        ROW(TEXT("1.#INF00|1.#J|1|1.#INF|001.#INF00"), TEXT("%f|%.2f|%.0f|%g|%010f"), inf, inf, inf, inf, inf),
        ROW(TEXT("1.#QNAN0e+000|-1.#IND00|-1.#IND|     -1.#J"), TEXT("%e|%f|%g|%10.3G"), nan, -nan, -nan, -nan),
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.call);
        WCHAR buffer[128];
        int length = row.format(buffer, std::size(buffer));
        ASSERT_EQ(length, static_cast<int>(row.expected.size()));
        EXPECT_EQ(WText(buffer, length), row.expected);
    }
}

TEST(VsnwprintfTest, EmptyOutputFitsACapacityOfZero) {
    WCHAR unit = kSentinel;
    EXPECT_EQ(_snwprintf(&unit, 0, TEXT("")), 0);
    EXPECT_EQ(unit, kSentinel);
    EXPECT_EQ(_snwprintf(nullptr, 0, TEXT("")), 0);
    // "If the storage required to store the data exceeds count wide
    // characters, ... a negative value is returned" (the device library's
    // _snwprintf); Wine answers the length, as later libraries do.
    if (!qtp::test::kOnWine) {
        EXPECT_EQ(_snwprintf(nullptr, 0, TEXT("x")), -1); // nothing stored, too long
    }
}

TEST(VsnwprintfTest, EmbeddedZeroUnitIsCounted) {
    WCHAR buffer[4];
    std::fill(std::begin(buffer), std::end(buffer), kSentinel);
    EXPECT_EQ(_snwprintf(buffer, 4, TEXT("a%cb"), 0), 3);
    const WCHAR expected[4] = {TEXT('a'), 0, TEXT('b'), 0};
    EXPECT_TRUE(std::equal(std::begin(buffer), std::end(buffer), expected));
}

TEST(VsnwprintfTest, HugeWidthIsCutAtTheCapacityWithoutRunningOn) {
    WCHAR buffer[4];
    std::fill(std::begin(buffer), std::end(buffer), kSentinel);
    EXPECT_EQ(_snwprintf(buffer, 3, TEXT("%2147483647d"), 1), -1);
    // "count wide characters are stored in buffer" when the output is
    // longer; Wine gives up on a width this large and stores a terminator.
    if (!qtp::test::kOnWine) {
        EXPECT_EQ(WText(buffer, 3), TEXT("   "));
    }
    EXPECT_EQ(buffer[3], kSentinel);
    EXPECT_EQ(_snwprintf(buffer, 3, TEXT("%99999999999d"), 1), -1); // width clamps, never wraps
}

// The stand-in refuses a null format or buffer without touching anything;
// Wine terminates the buffer first and takes a null buffer for a count of 0.
TEST(VsnwprintfTest, NullFormatOrBufferIsAnInvalidParameter) {
    if (qtp::test::kOnWine) GTEST_SKIP() << "the documentation names no answer for null arguments";
    WCHAR buffer[4] = {kSentinel, kSentinel, kSentinel, kSentinel};
    errno = 0;
    EXPECT_EQ(_snwprintf(buffer, 4, nullptr), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(buffer[0], kSentinel);
    errno = 0;
    EXPECT_EQ(_snwprintf(nullptr, 4, TEXT("x")), -1);
    EXPECT_EQ(errno, EINVAL);
}

} // namespace
