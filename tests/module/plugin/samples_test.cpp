// The shipped samples: the home layout's row, configured under each sample
// scheme, finds every colour it names, and the schemes look different.
#include "layout_fixture.h"
#include "scheme/color_scheme.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using qtp::test::SelectFirst;
using qtp::test::Text;

std::string SamplePath(const std::string& name) {
    const char* source = std::getenv("QTP_SOURCE_DIR");
    return std::string(source ? source : ".") + "/samples/" + name;
}

std::string ReadSample(const std::string& name) {
    std::ifstream file(SamplePath(name), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class Samples : public qtp::test::LayoutTest {
protected:
    // The sample row configured under the scheme that value names.
    RowSettings Configure(const char16_t* value, const std::string& schemeFile) {
        FreshRegistry();
        NameFile(value, SamplePath(schemeFile));
        PlayerRowPlugin& row = Row();
        XmlDocument layout;
        WideString text(qtp::test::Wide(ReadSample("home/home.xml")).c_str());
        EXPECT_EQ(layout.LoadText(text, 0), 1);
        IXMLDOMNode* home = SelectFirst(layout.document, u"home");
        IXMLDOMNode* plugin = SelectFirst(layout.document, u"home/plugin");
        EXPECT_NE(plugin, nullptr);
        row.InitFromLayout(1, home, plugin);
        if (plugin) plugin->Release();
        if (home) home->Release();

        // Every name the row stored is one the scheme knows.
        ColorScheme scheme;
        const RowSettings& s = row.Settings;
        for (const WCHAR* name : {s.NormalTextColorName, s.SelectedTextColorName, s.BackgroundTextColorName,
                                  s.BorderColorName, static_cast<const WCHAR*>(u"COLOR_HOMEHIGHLIGHT")}) {
            COLORREF colour = 0;
            EXPECT_EQ(scheme.LookupColor(name, colour), 0) << qtp::test::Narrow(Text(name)) << " in " << schemeFile;
        }
        return s;
    }
};

TEST_F(Samples, TheRowFindsItsColoursInEveryScheme) {
    const RowSettings light = Configure(u"ColorScheme", "schemes/light.xml");
    const RowSettings dark = Configure(u"ColorScheme", "schemes/dark.xml");
    const RowSettings home = Configure(u"Scheme", "home/home.xml");
    EXPECT_EQ(Text(light.NormalTextColorName), u"COLOR_HOMETEXT");
    EXPECT_EQ(light.LogFont.lfWeight, 700);
    EXPECT_EQ(light.PaddingLeft, 4);
    for (const RowSettings* other : {&dark, &home}) {
        EXPECT_NE(light.NormalTextColor, other->NormalTextColor);
        EXPECT_NE(light.HighlightColor, other->HighlightColor);
    }
    // White text on the highlight in both phone schemes: the dark one keeps
    // it readable on the daylight highlight that a row may keep.
    EXPECT_EQ(light.SelectedTextColor, RGB(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(dark.SelectedTextColor, RGB(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(home.SelectedTextColor, RGB(0x06, 0x22, 0x20));
}

} // namespace
