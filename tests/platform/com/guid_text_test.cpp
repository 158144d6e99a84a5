// GUIDs as text and back.
#include "support/wtext.h"
#include "support/on_wine.h"

#include <ocidl.h>
#include <ole2.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks StringFromGUID2 and CLSIDFromString against fixed texts and against each other. Text
// turns a GUID into a string and checks the reported length on the way; the reading tests feed
// such strings back and compare the GUIDs. The remaining tests cover buffers that are too small,
// malformed texts and null arguments.
constexpr GUID kSample = {0x5A3E9C21, 0x7B4D, 0x4F18, {0x9E, 0x62, 0x0C, 0x1D, 0x2B, 0x3A, 0x4F, 0x50}};

WText Text(REFGUID guid) {
    // Two braces, 32 hexadecimal digits and 4 dashes make 38 units, and the terminator is the
    // 39th. The returned count includes the terminator.
    OLECHAR buffer[39];
    EXPECT_EQ(StringFromGUID2(guid, buffer, 39), 39);
    return buffer;
}

TEST(GuidText, IsUpperCaseInBracesWithTheFieldsMostSignificantByteFirst) {
    EXPECT_EQ(Text(kSample), TEXT("{5A3E9C21-7B4D-4F18-9E62-0C1D2B3A4F50}"));
    EXPECT_EQ(Text(GUID{}), TEXT("{00000000-0000-0000-0000-000000000000}"));
    EXPECT_EQ(Text(IID_IDispatch), TEXT("{00020400-0000-0000-C000-000000000046}"));
}

TEST(GuidText, NeedsRoomForTheTerminatorAndWritesNothingWithout) {
    OLECHAR buffer[40];
    // The marker fills the buffer so that any write shows, both after a refusal and behind the
    // terminator.
    std::fill(std::begin(buffer), std::end(buffer), TEXT('~'));
    // Room for 38 units holds the visible text but not its terminator, so the call gives 0 instead
    // of a cut text.
    EXPECT_EQ(StringFromGUID2(kSample, buffer, 38), 0);
    EXPECT_EQ(buffer[0], TEXT('~'));
    // No buffer is no room (Wine writes through the null pointer).
    if (!qtp::test::kOnWine) {
        EXPECT_EQ(StringFromGUID2(kSample, nullptr, 39), 0);
    }
    EXPECT_EQ(StringFromGUID2(kSample, buffer, 40), 39);
    EXPECT_EQ(buffer[38], 0);
    // With 40 units of room the call still writes 39 and leaves the last one alone.
    EXPECT_EQ(buffer[39], TEXT('~'));
}

TEST(GuidText, ReadsBackInAnyLetterCase) {
    for (const WCHAR* text :
         {TEXT("{5A3E9C21-7B4D-4F18-9E62-0C1D2B3A4F50}"), TEXT("{5a3e9c21-7b4d-4f18-9e62-0c1d2b3a4f50}"),
          TEXT("{5A3E9C21-7B4D-4f18-9E62-0C1D2B3A4F50}")}) {
        // Copies the 38 units to chars one by one, which is enough here because the texts are
        // plain ASCII.
        SCOPED_TRACE(std::string(text, text + 38));
        CLSID clsid{};
        ASSERT_EQ(CLSIDFromString(text, &clsid), S_OK);
        EXPECT_EQ(clsid, kSample);
    }
    // The round trip includes both extremes, all bits clear and all bits set, so lost leading
    // zeros or a sign extension would show.
    GUID guids[] = {GUID{},
                    IID_IUnknown,
                    IID_IStream,
                    IID_IObjectWithSite,
                    {0xFFFFFFFF, 0xFFFF, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}};
    for (const GUID& guid : guids) {
        CLSID back{};
        ASSERT_EQ(CLSIDFromString(Text(guid).c_str(), &back), S_OK);
        EXPECT_EQ(back, guid);
    }
}

// What a refused text leaves in the result is not documented: the stand-in
// leaves it alone, Wine leaves what it read so far.
TEST(GuidText, RefusesBadText) {
    const WCHAR* bad[] = {
        TEXT(""),
        TEXT("5A3E9C21-7B4D-4F18-9E62-0C1D2B3A4F50"),    // no braces
        TEXT("{5A3E9C21-7B4D-4F18-9E62-0C1D2B3A4F50"),   // no closing brace
        TEXT("{5A3E9C21-7B4D-4F18-9E62-0C1D2B3A4F50}x"), // text after it
        TEXT("{5A3E9C21-7B4D-4F18-9E62-0C1D2B3A4F5}"),   // a digit short
        TEXT("{5A3E9C21-7B4D-4F18-9E620C1D2B3A4F500}"),  // a dash missing
        TEXT("{5A3E9C21+7B4D-4F18-9E62-0C1D2B3A4F50}"),  // another separator
        TEXT("{5A3E9C2G-7B4D-4F18-9E62-0C1D2B3A4F50}"),  // not a hexadecimal digit
        TEXT("{ 5A3E9C21-7B4D-4F18-9E62-0C1D2B3A4F5}"),
        TEXT("QTP_Plugin"),
    };
    for (std::size_t i = 0; i < std::size(bad); ++i) {
        const WCHAR* text = bad[i];
        SCOPED_TRACE("bad text " + std::to_string(i));
        // Starts from a GUID that is not null, so that a result cleared or partly written by a
        // refusal can be told from an untouched one.
        CLSID clsid = IID_IDispatch;
        EXPECT_EQ(CLSIDFromString(text, &clsid), CO_E_CLASSSTRING);
        if (!qtp::test::kOnWine) {
            EXPECT_EQ(clsid, IID_IDispatch);
        }
    }
}

TEST(GuidText, NullTextIsTheNullGuid) {
    CLSID clsid = IID_IDispatch;
    // A null text is accepted and overwrites the result, unlike the empty text, which is refused
    // above.
    EXPECT_EQ(CLSIDFromString(nullptr, &clsid), S_OK);
    EXPECT_EQ(clsid, GUID{});
    // The text is valid here, so the refusal is due to the missing result pointer alone.
    EXPECT_EQ(CLSIDFromString(TEXT("{00000000-0000-0000-0000-000000000000}"), nullptr), E_INVALIDARG);
}

} // namespace
