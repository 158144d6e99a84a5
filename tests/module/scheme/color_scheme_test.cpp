// Finding the current scheme through the registry and looking colours up in
// it, on the real registry (in memory) and real files.
#include <gtest/gtest.h>

#include "support/wtext.h"

#include <filesystem>
#include <string>
#include <vector>

#include "scheme/color_scheme.h"
#include "support/scheme_files.h"

namespace {

using qtp::test::SchemeColors;
using qtp::test::SchemeText;
using qtp::test::Wide;

// Each test writes scheme files, names them in registry values, makes a ColorScheme and compares
// both the answer and the colour it leaves. A scheme finds its file while it is constructed, so
// the registry has to be filled before one is made. The answers told apart are 0 for a colour
// found, -1 for no scheme ready, -3 for no matching name and 87 for a null name or a value of the
// wrong length. Outputs start as kUntouched, a colour that no file here holds, so a failed lookup
// that wrote to its output would show.
constexpr COLORREF kUntouched = 0x00ABCDEF;

class ColorSchemeTest : public qtp::test::SchemeFiles {
protected:
    // The answer of one lookup in a fresh scheme, and the colour it left.
    std::pair<int, COLORREF> Lookup(const WCHAR* name) {
        // Made anew for each call, because a scheme kept from an earlier case would still answer
        // from that case's file.
        ColorScheme scheme;
        COLORREF colour = kUntouched;
        int result = scheme.LookupColor(name, colour);
        return {result, colour};
    }
};

// A COLORREF holds blue in its high colour byte and red in its low one, so "#1A2B3C" is expected
// as 0x003C2B1A. The three bytes differ, which would expose red and blue changed over.
const SchemeColors kHomeColors = {{"COLOR_HOMEHIGHLIGHT", "#1A2B3C"}};

// The two registry values do not take each other's files: "ColorScheme" works with the colorscheme
// shape and "Scheme" with the home shape. Once "ColorScheme" has text, its failure is final and a
// good "Scheme" does not rescue it.
TEST_F(ColorSchemeTest, EachValueNamesItsShapeOfFile) {
    const std::string colorScheme = WriteFile("colorscheme.xml", SchemeText("colorscheme", {{"Text", "#102030"}}));
    const std::string home = WriteFile("home.xml", SchemeText("home", {{"Text", "#405060"}}));
    const std::string missing = Dir() + "/missing.xml";
    // The text stops inside a start tag, so no parser can accept it.
    const std::string malformed = WriteFile("malformed.xml", "<colorscheme><scheme><color name=\"Text\"");
    // Well-formed, but the colour sits directly under the root, where it must not be found.
    const std::string noScheme =
        WriteFile("noscheme.xml", "<colorscheme><color name=\"Text\" value=\"#102030\"/></colorscheme>");
    const struct {
        const char* name;
        const char* colorSchemeValue; // nullptr: the value is absent
        // As above, nullptr leaves the value out, while "" writes a value with empty text.
        const char* schemeValue;
        int result;
        COLORREF colour;
    } cases[] = {
        {"ColorScheme names a colour-scheme file", colorScheme.c_str(), nullptr, 0, RGB(0x10, 0x20, 0x30)},
        {"ColorScheme wins over Scheme", colorScheme.c_str(), home.c_str(), 0, RGB(0x10, 0x20, 0x30)},
        {"Scheme names a home-screen file", nullptr, home.c_str(), 0, RGB(0x40, 0x50, 0x60)},
        {"an empty ColorScheme hands on to Scheme", "", home.c_str(), 0, RGB(0x40, 0x50, 0x60)},
        {"ColorScheme names a home-screen file", home.c_str(), nullptr, -1, kUntouched},
        {"ColorScheme names a home-screen file, Scheme is not asked", home.c_str(), home.c_str(), -1, kUntouched},
        {"Scheme names a colour-scheme file", nullptr, colorScheme.c_str(), -1, kUntouched},
        {"both values absent", nullptr, nullptr, -1, kUntouched},
        {"both values empty", "", "", -1, kUntouched},
        {"a missing file", missing.c_str(), nullptr, -1, kUntouched},
        {"a malformed file", malformed.c_str(), nullptr, -1, kUntouched},
        {"colours without a scheme element", noScheme.c_str(), nullptr, -1, kUntouched},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Values of the case before must not remain. With the second case's "ColorScheme" still
        // set, the third would find #102030 instead of the home file's #405060.
        FreshRegistry();
        // Tests the pointers, not the text: the case with two empty strings does write both
        // values.
        bool anyValue = c.colorSchemeValue || c.schemeValue;
        if (c.colorSchemeValue) NameFile(TEXT("ColorScheme"), c.colorSchemeValue);
        if (c.schemeValue) NameFile(TEXT("Scheme"), c.schemeValue);
        if (!anyValue) {
            // The key exists, without either value.
            const DWORD other = 1;
            SetHomeValue(TEXT("Other"), REG_DWORD, &other, sizeof other);
        }
        EXPECT_EQ(Lookup(TEXT("Text")), std::make_pair(c.result, c.colour));
    }
}

// Nothing is written to the registry first, so this covers the missing key, where the table above
// covers a key without the two values.
TEST_F(ColorSchemeTest, WithoutTheKeyNothingIsReady) {
    ColorScheme scheme;
    EXPECT_EQ(scheme.ready, 0);
    EXPECT_EQ(scheme.schemeNode, nullptr);
    COLORREF colour = kUntouched;
    EXPECT_EQ(scheme.LookupColor(TEXT("COLOR_HOMEHIGHLIGHT"), colour), -1);
    EXPECT_EQ(scheme.LookupColor(nullptr, colour), 87) << "a null name is refused before readiness";
    // One check at the end serves both lookups, as neither may write the colour.
    EXPECT_EQ(colour, kUntouched);
}

// Names match without regard to case, so "Twice" and "twice" are duplicates and the first,
// #0000FF, answers for "TWICE".
TEST_F(ColorSchemeTest, LookupCodesNamesAndTheFirstMatch) {
    // The order of the elements matters. "#1A2B3" has six characters instead of seven, so "Short"
    // ends in 87 although a good entry of that name follows. "NoValue" differs: its first entry
    // has no value at all, and the search goes on to #ff8000. The colour without a name must
    // neither match nor end the search, since "Twice" and "Junk" come after it. In "#GG0000" each
    // G counts as 0, which gives black and success.
    const std::string text =
        "<colorscheme>\n"
        "  <scheme>\n"
        "    <color name=\"COLOR_HOMEHIGHLIGHT\" value=\"#1A2B3C\"/>\n"
        "    <color name=\"Short\" value=\"#1A2B3\"/>\n"
        "    <color name=\"Short\" value=\"#102030\"/>\n"
        "    <color name=\"Long\" value=\"#1A2B3C0\"/>\n"
        "    <color name=\"NoValue\"/>\n"
        "    <color name=\"NoValue\" value=\"#ff8000\"/>\n"
        "    <color value=\"#010203\"/>\n"
        "    <color name=\"\" value=\"#040506\"/>\n"
        "    <color name=\"Twice\" value=\"#0000FF\"/>\n"
        "    <color name=\"twice\" value=\"#00FF00\"/>\n"
        "    <color name=\"Junk\" value=\"#GG0000\"/>\n"
        "    <group><color name=\"Deeper\" value=\"#010101\"/></group>\n"
        "  </scheme>\n"
        "  <scheme><color name=\"Second\" value=\"#020202\"/></scheme>\n"
        "</colorscheme>\n";
    NameFile(TEXT("ColorScheme"), WriteFile("codes.xml", text));
    const struct {
        const WCHAR* name;
        int result;
        COLORREF colour;
    } cases[] = {
        {TEXT("COLOR_HOMEHIGHLIGHT"), 0, 0x003C2B1A},
        {TEXT("color_homehighlight"), 0, 0x003C2B1A},
        {TEXT("Color_HomeHighlight"), 0, 0x003C2B1A},
        {TEXT("Short"), 87, kUntouched}, // the first match decides
        {TEXT("Long"), 87, kUntouched},
        {TEXT("NoValue"), 0, RGB(0xFF, 0x80, 0)}, // a match without a value is passed over
        {TEXT("TWICE"), 0, RGB(0, 0, 0xFF)},
        {TEXT("Junk"), 0, 0},
        {TEXT(""), -3, kUntouched}, // an empty name matches nothing, not even name=""
        {TEXT("Unknown"), -3, kUntouched},
        {TEXT("Deeper"), -3, kUntouched}, // only direct children
        {TEXT("Second"), -3, kUntouched}, // only the first scheme element
        {nullptr, 87, kUntouched},
    };
    // One scheme serves the whole table, so a lookup must also leave the scheme fit for the next
    // one.
    ColorScheme scheme;
    // Stops here if the file was not read; otherwise nearly every row would fail with -1 and hide
    // the cause.
    ASSERT_EQ(scheme.ready, 1);
    for (const auto& c : cases) {
        // A string cannot be built from a null pointer, hence the word for the last row. The names
        // are plain ASCII, so narrowing each character loses nothing.
        SCOPED_TRACE(c.name ? std::string(c.name, c.name + std::char_traits<WCHAR>::length(c.name)) : "null");
        // Set again for each row, or a colour found by an earlier row would remain in a row that
        // expects none.
        COLORREF colour = kUntouched;
        EXPECT_EQ(scheme.LookupColor(c.name, colour), c.result);
        EXPECT_EQ(colour, c.colour);
    }
}

// The answer is -3 and not -1: the scheme element exists, so the scheme is ready and only the name
// is missing.
TEST_F(ColorSchemeTest, ASchemeWithoutColoursFindsNothing) {
    NameFile(TEXT("ColorScheme"), WriteFile("empty.xml", "<colorscheme><scheme><other/></scheme></colorscheme>"));
    EXPECT_EQ(Lookup(TEXT("COLOR_HOMEHIGHLIGHT")), std::make_pair(-3, kUntouched));
}

// Values longer than the first 255 characters get a second query in a
// buffer of the size that the registry reports, whatever the value's type
// and however odd its size; the path never runs past its buffer.
// The long path, of 258 characters, needs the second query and still fits
// the file systems' MAX_PATH (260), which the phone's and Windows' have.
TEST_F(ColorSchemeTest, PathsOfEveryLengthAndType) {
    const size_t kLongPath = 258;
    const std::string file = "/scheme.xml";
    // Pads the directory so that the whole path has exactly 258 characters, with no added
    // component longer than 60. From a Dir() of 40 characters the loop goes 40, 101, 162, 223 and
    // stops, as 223 + 61 + 11 is not below 258. The last component then gets 258 - 11 - 223 - 1 =
    // 23 letters, and 223 + 1 + 23 + 11 is 258. Dir() itself must stay below 246 characters, since
    // the subtraction is unsigned.
    std::string deep = Dir();
    while (deep.size() + 1 + 60 + file.size() < kLongPath) deep += "/" + std::string(60, 'd');
    deep += "/" + std::string(kLongPath - file.size() - deep.size() - 1, 'e');
    std::filesystem::create_directories(deep);
    const std::string longPath = deep + file;
    ASSERT_EQ(longPath.size(), kLongPath);
    // WriteFile takes a name relative to Dir(), so the directory and its slash are cut off.
    WriteFile(longPath.substr(Dir().size() + 1), SchemeText("colorscheme", kHomeColors));
    const std::string shortPath = WriteFile("short.xml", SchemeText("colorscheme", kHomeColors));

    struct Case {
        const char* name;
        DWORD type;
        std::vector<BYTE> bytes;
        int result;
    };
    // Gives the path's UTF-16 bytes without a terminator, then adds zero bytes: 2 make a whole
    // terminator, 1 makes half of one and an odd size, 0 leaves the text unterminated. The long
    // path gives 516 bytes before any are added.
    auto bytesOf = [](const std::string& path, size_t extraZeroBytes) {
        WText wide = Wide(path);
        std::vector<BYTE> bytes(reinterpret_cast<const BYTE*>(wide.data()),
                                reinterpret_cast<const BYTE*>(wide.data() + wide.size()));
        bytes.resize(bytes.size() + extraZeroBytes, 0);
        return bytes;
    };
    const Case cases[] = {
        {"a long text", REG_SZ, bytesOf(longPath, 2), 0},
        {"a long text without terminator", REG_BINARY, bytesOf(longPath, 0), 0},
        {"a long text, odd size", REG_BINARY, bytesOf(longPath, 1), 0},
        {"a short text without terminator", REG_BINARY, bytesOf(shortPath, 0), 0},
        {"a short text, odd size", REG_BINARY, bytesOf(shortPath, 1), 0},
        {"a text of its own type", REG_EXPAND_SZ, bytesOf(shortPath, 2), 0},
        {"text, then junk after its terminator", REG_BINARY,
         [&] {
             // The 700 bytes of junk push the value past 255 characters, or 510 bytes, though the
             // path is short. The second query is needed, yet the path must end at its terminator.
             std::vector<BYTE> b = bytesOf(shortPath, 2);
             b.insert(b.end(), 700, 'x');
             return b;
         }(),
         0},
        {"text, then more than 64 KiB of junk after its terminator", REG_BINARY,
         [&] {
             // 70000 bytes exceed 65535, so a size held in 16 bits would be cut short.
             std::vector<BYTE> b = bytesOf(shortPath, 2);
             b.insert(b.end(), 70000, 'x');
             return b;
         }(),
         0},
        {"one byte", REG_BINARY, {'x'}, -1},
        {"a path longer than any file system's", REG_SZ, bytesOf(std::string(40000, 'p'), 2), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshRegistry();
        // Written raw, so that the type and the exact byte count reach the registry as the case
        // gives them.
        SetHomeValue(TEXT("ColorScheme"), c.type, c.bytes.data(), static_cast<DWORD>(c.bytes.size()));
        // A home-screen file under "Scheme" shows whether it was asked.
        NameFile(TEXT("Scheme"), WriteFile("home.xml", SchemeText("home", {{"COLOR_HOMEHIGHLIGHT", "#FFFFFF"}})));
        // A failing row expects no colour, which also proves that "Scheme" was not asked: its file
        // would have answered 0 with white. Even the single byte 'x' thus counts as text.
        const COLORREF colour = c.result == 0 ? 0x003C2B1A : kUntouched;
        EXPECT_EQ(Lookup(TEXT("COLOR_HOMEHIGHLIGHT")), std::make_pair(c.result, colour));
    }
}

// A value that reads as no text, however long, hands on to "Scheme".
TEST_F(ColorSchemeTest, AColorSchemeValueWithoutTextHandsOnToScheme) {
    // The sizes are a lone terminator, a value past the first query's 510 bytes, and one past 64
    // KiB.
    for (const std::size_t bytes : {std::size_t{2}, std::size_t{600}, std::size_t{100000}}) {
        SCOPED_TRACE(bytes);
        FreshRegistry();
        const std::vector<BYTE> zeros(bytes, 0);
        SetHomeValue(TEXT("ColorScheme"), REG_BINARY, zeros.data(), static_cast<DWORD>(zeros.size()));
        NameFile(TEXT("Scheme"), WriteFile("home.xml", SchemeText("home", kHomeColors)));
        // Success can only come from the home file, as the zeros name no file.
        EXPECT_EQ(Lookup(TEXT("COLOR_HOMEHIGHLIGHT")), std::make_pair(0, COLORREF{0x003C2B1A}));
    }
}

} // namespace
