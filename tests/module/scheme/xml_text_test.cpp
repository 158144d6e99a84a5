// Text on its way to the DOM: the encoding name rewritten, and named and
// decimal references decoded in their fixed order.
#include <gtest/gtest.h>

#include "support/wtext.h"

#include <string>

#include "scheme/xml_document.h"

namespace {

WText Decoded(const WText& source) {
    WCHAR* result = nullptr;
    EXPECT_EQ(XmlDocument::DecodeEntities(source.c_str(), &result), 0);
    if (!result) return TEXT("<no buffer>");
    WText text(result);
    delete[] result;
    return text;
}

TEST(DecodeEntities, NamedThenNumericReferences) {
    const struct {
        WText source;
        WText expected;
    } cases[] = {
        {TEXT("a &lt; b"), TEXT("a < b")},
        {TEXT("&gt;&quot;&apos;"), TEXT(">\"'")},
        {TEXT("&amp;lt;"), TEXT("&lt;")}, // "&lt;" goes before "&amp;" is decoded
        {TEXT("&amp;quot;"), TEXT("\"")}, // "&quot;" comes after "&amp;": decoded twice
        {TEXT("&amp;#65;"), TEXT("A")},   // the numeric pass runs last
        {TEXT("&#65;&#66;"), TEXT("AB")},
        {TEXT("&#65;x&#65;"), TEXT("AxA")}, // every occurrence of one reference at once
        {TEXT("&#x41;"), TEXT("")},         // no decimal digits: 0, which vanishes
        {TEXT("&#0;"), TEXT("")},
        {TEXT("&#;"), TEXT("")},
        {TEXT("&#65"), TEXT("&#65")}, // no semicolon: left alone
        {TEXT("x&#65;y&#66"), TEXT("xAy&#66")},
        {TEXT("&# 66;"), TEXT("B")},    // white space before the number
        {TEXT("&#66 ;"), TEXT("B")},    // the number stops at the first non-digit
        {TEXT("&#-65471;"), TEXT("A")}, // low 16 bits of a negative number
        {TEXT("&#9999;"), TEXT("\u270F")},
        // Five digits and more: the number is read whole.
        {TEXT("&#12354;"), TEXT("\u3042")},
        {TEXT("&#00065;"), TEXT("A")},
        {TEXT("&#65601;"), TEXT("A")},                     // 0x10041: its low 16 bits
        {TEXT("&#99999999999999999999;"), TEXT("\uFFFF")}, // held at the 32-bit limit
        {TEXT("&#38;#38;#38;"), TEXT("&")},                // a decoded "&" forms the next reference
        {TEXT("plain"), TEXT("plain")},
        {TEXT(""), TEXT("")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.source.begin(), c.source.end()));
        EXPECT_EQ(Decoded(c.source), c.expected);
    }
}

TEST(DecodeEntities, AVeryLongReferenceEnds) {
    WText source = TEXT("a&#") + WText(10000, TEXT('7')) + TEXT(";b&#") + WText(5000, TEXT('x')) + TEXT(";c");
    EXPECT_EQ(Decoded(source), TEXT("a\uFFFFbc"));
}

TEST(DecodeEntities, RefusesANullSourceOrAHeldBuffer) {
    WCHAR* result = nullptr;
    EXPECT_EQ(XmlDocument::DecodeEntities(nullptr, &result), 87);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(XmlDocument::DecodeEntities(TEXT("x"), nullptr), 87);
    WCHAR held[] = TEXT("held");
    result = held;
    EXPECT_EQ(XmlDocument::DecodeEntities(TEXT("&lt;"), &result), 87);
    EXPECT_EQ(result, held);
    EXPECT_EQ(WText(held), TEXT("held"));
}

TEST(RewriteUtf8ToUtf16, LowerCaseAnywhere) {
    const struct {
        WText text;
        int count;
        WText expected;
    } cases[] = {
        {TEXT("<?xml version=\"1.0\" encoding=\"utf-8\"?><a/>"), 1,
         TEXT("<?xml version=\"1.0\" encoding=\"utf-16\"?><a/>")},
        {TEXT("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>"), 0,
         TEXT("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>")},
        {TEXT("<a b=\"utf-8\">utf-8</a>"), 2, TEXT("<a b=\"utf-16\">utf-16</a>")},
        {TEXT("utf-16"), 0, TEXT("utf-16")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        WideString text(c.text.c_str());
        EXPECT_EQ(XmlDocument::RewriteUtf8ToUtf16(text), c.count);
        EXPECT_EQ(WText(text.GetBuffer()), c.expected);
    }
}

TEST(DecodeEntitiesInPlace, RewritesTheEncodingAndDecodes) {
    WideString text(TEXT("<?xml version=\"1.0\" encoding=\"utf-8\"?><a>&lt;&#66;</a>"));
    XmlDocument::DecodeEntitiesInPlace(text);
    EXPECT_EQ(WText(text.GetBuffer()), TEXT("<?xml version=\"1.0\" encoding=\"utf-16\"?><a><B</a>"));
}

} // namespace
