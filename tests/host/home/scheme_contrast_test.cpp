// The sample schemes stay readable: text on its background and on the
// highlight at least 4.5:1 (relative luminance contrast), also on the
// highlight of the scheme before, which a row keeps across a change.
#include "host/home/scheme_colors.h"

#include <objbase.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

double Luminance(COLORREF colour) {
    auto linear = [](int channel) {
        double c = channel / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(GetRValue(colour)) + 0.7152 * linear(GetGValue(colour)) + 0.0722 * linear(GetBValue(colour));
}

double Contrast(COLORREF a, COLORREF b) {
    double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(SchemeContrast, TheFormulaGivesTheKnownRatios) {
    EXPECT_NEAR(Contrast(RGB(0, 0, 0), RGB(255, 255, 255)), 21.0, 1e-9);
    EXPECT_NEAR(Contrast(RGB(119, 119, 119), RGB(255, 255, 255)), 4.48, 0.01);
    // The old dark scheme's text on the light scheme's kept highlight.
    EXPECT_NEAR(Contrast(RGB(0x10, 0x12, 0x14), RGB(0x1F, 0x5F, 0xBF)), 3.08, 0.01);
}

struct Named {
    std::string name;
    home::SchemeColors colours;
};

COLORREF Colour(const Named& scheme, const char* name) {
    COLORREF missing = 0xFFFFFFFF;
    COLORREF colour = scheme.colours.Get(name, missing);
    EXPECT_NE(colour, missing) << scheme.name << " has no " << name;
    return colour;
}

TEST(SchemeContrast, EverySampleSchemeIsReadable) {
    const std::string samples = std::string(std::getenv("QTP_SOURCE_DIR")) + "/samples";
    std::vector<Named> schemes = {{"light", {}}, {"dark", {}}, {"home", {}}};
    ASSERT_EQ(CoInitialize(nullptr), S_OK); // the DOM is made on this thread, as the emulator's main thread has it
    for (Named& scheme : schemes) {
        std::string file =
            scheme.name == "home" ? samples + "/home/home.xml" : samples + "/schemes/" + scheme.name + ".xml";
        std::string error;
        ASSERT_TRUE(scheme.colours.Load(file, &error)) << error;
    }
    const double kLeast = 4.5;
    for (const Named& s : schemes) {
        EXPECT_GE(Contrast(Colour(s, "COLOR_HOMEHIGHLIGHTTEXT"), Colour(s, "COLOR_HOMEHIGHLIGHT")), kLeast) << s.name;
        EXPECT_GE(Contrast(Colour(s, "COLOR_HOMETEXT"), Colour(s, "COLOR_HOMEBACKGROUND")), kLeast) << s.name;
        EXPECT_GE(Contrast(Colour(s, "COLOR_HOMEBACKGROUNDTEXT"), Colour(s, "COLOR_HOMEBACKGROUND")), kLeast) << s.name;
    }
    // The demo's change from one colour scheme to the other, both ways: the
    // row's text takes the new scheme's colour on the highlight it keeps.
    for (const Named& before : {schemes[0], schemes[1]})
        for (const Named& after : {schemes[0], schemes[1]})
            EXPECT_GE(Contrast(Colour(after, "COLOR_HOMEHIGHLIGHTTEXT"), Colour(before, "COLOR_HOMEHIGHLIGHT")), kLeast)
                << before.name << " then " << after.name;
    CoUninitialize();
}

} // namespace
