// BSTR layout: a 32-bit byte count in front of the text, a 0 unit behind it.
#include <windows.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Reads the count directly from the four bytes before the text, so the tests can check the stored
// layout apart from what SysStringLen and SysStringByteLen answer. The text must not be null.
std::uint32_t Prefix(BSTR text) {
    std::uint32_t bytes = 0;
    std::memcpy(&bytes, reinterpret_cast<const char*>(text) - sizeof bytes, sizeof bytes);
    return bytes;
}

// A BSTR points past its count, not at the start of its block, so it must go back through
// SysFreeString rather than delete.
struct BstrDeleter {
    void operator()(OLECHAR* text) const { SysFreeString(text); }
};
using Bstr = std::unique_ptr<OLECHAR, BstrDeleter>;

TEST(Bstr, CarriesItsByteCountInFrontAndATerminatorBehind) {
    Bstr text(SysAllocString(TEXT("hello")));
    ASSERT_TRUE(text);
    // Five units of two bytes each; the terminator is not counted.
    EXPECT_EQ(Prefix(text.get()), 10u);
    EXPECT_EQ(SysStringLen(text.get()), 5u);
    EXPECT_EQ(SysStringByteLen(text.get()), 10u);
    EXPECT_EQ(std::basic_string_view<WCHAR>(text.get(), 5), TEXT("hello"));
    EXPECT_EQ(text.get()[5], 0);
}

TEST(Bstr, KeepsEmbeddedZerosAndCountsThem) {
    // The explicit length carries the text past its inner 0, where SysAllocString would stop after
    // one unit.
    Bstr text(SysAllocStringLen(TEXT("a\0b"), 3));
    ASSERT_TRUE(text);
    EXPECT_EQ(SysStringLen(text.get()), 3u);
    EXPECT_EQ(Prefix(text.get()), 6u);
    EXPECT_EQ(text.get()[2], TEXT('b'));
    EXPECT_EQ(text.get()[3], 0);
}

TEST(Bstr, WithoutSourceTextIsZeroFilledToItsLength) {
    Bstr text(SysAllocStringLen(nullptr, 4));
    ASSERT_TRUE(text);
    EXPECT_EQ(SysStringLen(text.get()), 4u);
    // Index 4 is the terminator, one past the counted units.
    for (int i = 0; i <= 4; ++i) EXPECT_EQ(text.get()[i], 0) << "unit " << i;
}

TEST(Bstr, EmptyTextIsANonNullBstrOfLengthZero) {
    Bstr text(SysAllocString(TEXT("")));
    ASSERT_TRUE(text);
    EXPECT_EQ(SysStringLen(text.get()), 0u);
    EXPECT_EQ(text.get()[0], 0);
}

TEST(Bstr, ByteLengthMayBeOddAndIsFollowedByAWholeZeroUnit) {
    Bstr text(SysAllocStringByteLen("abc", 3));
    ASSERT_TRUE(text);
    EXPECT_EQ(SysStringByteLen(text.get()), 3u);
    // 3 / 2 rounds down: the odd byte is not counted as a unit.
    EXPECT_EQ(SysStringLen(text.get()), 1u);
    const char* bytes = reinterpret_cast<const char*>(text.get());
    EXPECT_EQ(std::string(bytes, 3), "abc");
    // Byte 3 completes the unit that 'c' began; bytes 4 and 5 form unit 2.
    EXPECT_EQ(bytes[3], 0);
    EXPECT_EQ(bytes[4], 0);
    EXPECT_EQ(text.get()[2], 0); // the first whole unit after the bytes
}

TEST(Bstr, NullBstrIsEmptyAndFreeingItDoesNothing) {
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysStringByteLen(nullptr), 0u);
    SysFreeString(nullptr);
}

TEST(Bstr, LengthBeyondTheThirtyTwoBitCountIsRefused) {
    // 0x80000000 units of two bytes make 2^32 bytes, which a 32-bit count would wrap to 0.
    EXPECT_EQ(SysAllocStringLen(nullptr, 0x80000000u), nullptr);
    EXPECT_EQ(SysAllocStringByteLen(nullptr, 0xFFFFFFFFu), nullptr);
}

} // namespace
