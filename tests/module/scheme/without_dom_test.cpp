// A process whose platform offers no DOM class: the wrapper and the scheme
// reader are made all the same and answer every load and lookup with a
// failure. Its own program, since the class cannot be put back.
#include <ceplatform/com.h>
#include <gtest/gtest.h>

#include "scheme/color_scheme.h"
#include "support/scheme_files.h"

namespace {

class WithoutDom : public qtp::test::SchemeFiles {
protected:
    void SetUp() override {
        SchemeFiles::SetUp();
        CeRevokeBuiltinClass(CLSID_DOMDocument);
    }
};

TEST_F(WithoutDom, NothingLoadsAndNothingIsFound) {
    const std::string path = WriteFile("a.xml", "<a/>");
    XmlDocument xml;
    EXPECT_EQ(xml.document, nullptr);
    EXPECT_EQ(xml.LoadFile(WideString(qtp::test::Wide(path).c_str())), 0);
    EXPECT_EQ(xml.loaded, 0);
    WideString text(u"<a/>");
    EXPECT_EQ(xml.LoadText(text, 1), 0);
    xml.ResetDocument(1);
    EXPECT_EQ(xml.document, nullptr);

    UseColorScheme({{"COLOR_HOMEHIGHLIGHT", "#102030"}});
    ColorScheme scheme;
    COLORREF colour = 0x123456;
    EXPECT_EQ(scheme.ready, 0);
    EXPECT_EQ(scheme.LookupColor(u"COLOR_HOMEHIGHLIGHT", colour), ColorSchemeNotReady);
    EXPECT_EQ(colour, 0x123456u);
}

} // namespace
