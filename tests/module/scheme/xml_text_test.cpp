// Text on its way to the DOM: the encoding name rewritten, and named and
// decimal references decoded in their fixed order.
#include <gtest/gtest.h>

#include <string>

#include "scheme/xml_document.h"

namespace {

std::u16string Decoded(const std::u16string& source) {
    WCHAR* result = nullptr;
    EXPECT_EQ(XmlDocument::DecodeEntities(source.c_str(), &result), 0);
    if (!result) return u"<no buffer>";
    std::u16string text(result);
    delete[] result;
    return text;
}

TEST(DecodeEntities, NamedThenNumericReferences) {
    const struct {
        std::u16string source;
        std::u16string expected;
    } cases[] = {
        {u"a &lt; b", u"a < b"},
        {u"&gt;&quot;&apos;", u">\"'"},
        {u"&amp;lt;", u"&lt;"},       // "&lt;" goes before "&amp;" is decoded
        {u"&amp;quot;", u"\""},       // "&quot;" comes after "&amp;": decoded twice
        {u"&amp;#65;", u"A"},         // the numeric pass runs last
        {u"&#65;&#66;", u"AB"},
        {u"&#65;x&#65;", u"AxA"},     // every occurrence of one reference at once
        {u"&#x41;", u""},             // no decimal digits: 0, which vanishes
        {u"&#0;", u""},
        {u"&#;", u""},
        {u"&#65", u"&#65"},           // no semicolon: left alone
        {u"x&#65;y&#66", u"xAy&#66"},
        {u"&# 66;", u"B"},            // white space before the number
        {u"&#66 ;", u"B"},            // the number stops at the first non-digit
        {u"&#-65471;", u"A"},         // low 16 bits of a negative number
        {u"&#9999;", u"\u270F"},
        // Five digits and more: the number is read whole.
        {u"&#12354;", u"\u3042"},
        {u"&#00065;", u"A"},
        {u"&#65601;", u"A"},          // 0x10041: its low 16 bits
        {u"&#99999999999999999999;", u"\uFFFF"},  // held at the 32-bit limit
        {u"&#38;#38;#38;", u"&"},     // a decoded "&" forms the next reference
        {u"plain", u"plain"},
        {u"", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.source.begin(), c.source.end()));
        EXPECT_EQ(Decoded(c.source), c.expected);
    }
}

TEST(DecodeEntities, AVeryLongReferenceEnds) {
    std::u16string source = u"a&#" + std::u16string(10000, u'7') + u";b&#" + std::u16string(5000, u'x') + u";c";
    EXPECT_EQ(Decoded(source), u"a\uFFFFbc");
}

TEST(DecodeEntities, RefusesANullSourceOrAHeldBuffer) {
    WCHAR* result = nullptr;
    EXPECT_EQ(XmlDocument::DecodeEntities(nullptr, &result), 87);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(XmlDocument::DecodeEntities(u"x", nullptr), 87);
    WCHAR held[] = u"held";
    result = held;
    EXPECT_EQ(XmlDocument::DecodeEntities(u"&lt;", &result), 87);
    EXPECT_EQ(result, held);
    EXPECT_EQ(std::u16string(held), u"held");
}

TEST(RewriteUtf8ToUtf16, LowerCaseAnywhere) {
    const struct {
        std::u16string text;
        int count;
        std::u16string expected;
    } cases[] = {
        {u"<?xml version=\"1.0\" encoding=\"utf-8\"?><a/>", 1, u"<?xml version=\"1.0\" encoding=\"utf-16\"?><a/>"},
        {u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>", 0, u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>"},
        {u"<a b=\"utf-8\">utf-8</a>", 2, u"<a b=\"utf-16\">utf-16</a>"},
        {u"utf-16", 0, u"utf-16"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        WideString text(c.text.c_str());
        EXPECT_EQ(XmlDocument::RewriteUtf8ToUtf16(text), c.count);
        EXPECT_EQ(std::u16string(text.GetBuffer()), c.expected);
    }
}

TEST(DecodeEntitiesInPlace, RewritesTheEncodingAndDecodes) {
    WideString text(u"<?xml version=\"1.0\" encoding=\"utf-8\"?><a>&lt;&#66;</a>");
    XmlDocument::DecodeEntitiesInPlace(text);
    EXPECT_EQ(std::u16string(text.GetBuffer()), u"<?xml version=\"1.0\" encoding=\"utf-16\"?><a><B</a>");
}

} // namespace
