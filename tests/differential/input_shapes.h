// The shapes of generated inputs: values at and around every edge a
// conversion or a formatter has (type limits, halves, signs, separators,
// digits of other scripts, white space), mixed with random ones.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace qtp::differential {

// Builds the probes' input lines from random draws and from file bytes. Each public method returns
// text in one probe's syntax: the ...Line methods make one line without its line end, the
// ...LinesFrom methods make whole lines that end in one. They compose pieces picked from fixed
// tables, and HexOfBytes spells free text as hex, so spaces, commas and line ends inside it can't
// split a field. The random choices all draw on the one generator, random_, so the lines depend on
// the seed and on the order of the calls. Adding, removing or moving a draw changes what the same
// seed gives from there on.
class Shapes {
public:
    explicit Shapes(std::uint64_t seed) : random_(seed) {}

    // FROM TO FLAGS VALUE (variant_probe.cpp).
    std::string VariantLine() {
        // VariantValue must know how to spell a value of each type listed here. A new number
        // without a case of its own there is written as a signed 64-bit integer, as 20 is.
        static const int kTypes[] = {0, 1, 2, 3, 4, 5, 8, 11, 16, 17, 18, 19, 20, 21, 22, 23};
        // Repeats act as weights, since Pick takes each entry with equal chance: four lines in six
        // carry flags 0.
        static const int kFlags[] = {0, 0, 0, 0, 2, 0x10};
        const int from = Pick(kTypes), to = Pick(kTypes);
        // The value is spelled for `from`, the type it is held in; `to` has no influence on it.
        return std::to_string(from) + " " + std::to_string(to) + " " + std::to_string(Pick(kFlags)) + " " +
               VariantValue(from);
    }

    // A file's bytes as texts to convert, a line per target type.
    std::string VariantLinesFrom(const std::string& bytes) {
        std::string lines;
        // Cut by bytes, so the 64th may be the first half of a longer sequence; HexOfBytes then
        // writes that byte as a unit of its own. An empty file gives "-".
        const std::string text = HexOfBytes(bytes.substr(0, 64));
        // The 8 in front is the source type, the one VariantValue spells as text. One file
        // therefore gives eight lines that differ in the target type alone.
        for (int to : {2, 3, 4, 5, 11, 17, 19, 21}) lines += "8 " + std::to_string(to) + " 0 " + text + "\n";
        return lines;
    }

    // COUNT FORMAT ARG... (format_probe.cpp): a format of literal text and
    // directives, each directive with an argument of its kind.
    std::string FormatLine() {
        if (Chance(5)) return WtolLine();
        std::string format, args;
        const int pieces = Between(1, 3);
        for (int i = 0; i < pieces; ++i) {
            // Format pieces are joined as hex, which works because neither a literal nor a
            // directive is ever empty: HexOfBytes would put its "-" for no text in the middle of
            // the units.
            if (Chance(3)) format += HexOfBytes(Pick(kLiterals));
            std::string arg;
            format += HexOfBytes(Directive(arg));
            // A directive that takes no argument leaves `arg` empty, and then no separator may be
            // added either. Arguments stay in the order of their directives, because the formatter
            // takes them by position.
            if (!arg.empty()) args += " " + arg;
        }
        // Mostly shorter than what the directives print, so that many lines show a result cut at
        // COUNT, down to a buffer of no units at all.
        static const int kCounts[] = {0, 1, 2, 3, 5, 8, 16, 40, 64};
        return std::to_string(Pick(kCounts)) + " " + format + args;
    }

    // A file's bytes as a format (with three numbers for it) and as a
    // number for _wtol.
    std::string FormatLinesFrom(const std::string& bytes) {
        const std::string text = HexOfBytes(bytes.substr(0, 48));
        // The same bytes serve twice, first as a format and then as a number, so each file gives
        // two lines.
        return "64 " + text + " i:1 i:2 i:3\nwtol " + text + "\n";
    }

    // _wtol's text: number-like with the edges of LONG.
    std::string WtolLine() { return "wtol " + HexOfBytes(NumberText()); }

    // DOCUMENT QUERY (dom_probe.cpp): a small document of the scheme's
    // shape, its texts full of references, white space and markup that a
    // parser must judge, now and then malformed.
    std::string DomLine() {
        std::string document;
        if (Chance(2)) document += Pick(kDeclarations);
        if (Chance(3)) document += Pick(kSpaces);
        // Declares the entities that Text refers to as &e; and &m;. Three documents in four lack
        // this part, so there the same references are undefined. The value of e comes from Text
        // too and may contain &e; itself, an entity that refers to itself. The value of m holds
        // markup, so a reference to it brings in an element and not just characters.
        if (Chance(4))
            document += "<!DOCTYPE colorscheme [<!ENTITY e \"" + Text(false) + "\"><!ENTITY m \"<b>in</b>\">]>";
        if (Chance(4)) document += "<!-- " + Text(false) + " -->";
        document += Element(0);
        if (Chance(6)) document += Pick(kSpaces);
        // Follows the root element. A comment or a processing instruction is allowed there; a
        // second element, text, a reference or another closing tag makes the document malformed.
        if (Chance(20)) document += Pick(kStrays);
        // The names match those Element prefers at each depth, so the paths often find something.
        // No generated attribute spells COLOR_HOMETEXT, so that query tests a predicate without a
        // match, and x:y tests a prefix in the query itself.
        static const char* kQueries[] = {"colorscheme/scheme/color",
                                         "//color",
                                         "//color[@name='COLOR_HOMETEXT']",
                                         "*",
                                         "//@value",
                                         "colorscheme/scheme/color[2]",
                                         "//text()",
                                         "//*",
                                         "colorscheme/scheme",
                                         "//b",
                                         "color[last()]",
                                         "//color/@name",
                                         "/",
                                         ".",
                                         "colorscheme//color[@value]",
                                         "//scheme/*[1]",
                                         "//comment()",
                                         "x:y"};
        // Both fields go out in hex because documents contain spaces and line ends, which would
        // otherwise end the field or the line.
        return HexOfBytes(document) + " " + HexOfBytes(Pick(kQueries));
    }

    // A file's bytes as a document, every element selected.
    std::string DomLinesFrom(const std::string& bytes) {
        // At four digits a unit, and no more than one unit a byte, the document field stays within
        // 16000 characters.
        return HexOfBytes(bytes.substr(0, 4000)) + " " + HexOfBytes("//*") + "\n";
    }

    // CALL;CALL;... (registry_probe.cpp): keys made, values set, read,
    // listed and deleted, on a few names that share their parts.
    std::string RegistryLine() {
        // Few keys, so that the calls of a line meet on the same ones: "a" and "a\b" are parent
        // and child, "A\B" differs only in case, and others have a backslash at the start or the
        // end, a slash, a space or a letter beyond ASCII.
        static const char* kKeys[] = {"a", "a",   "a\\b", "A\\B", "a\\b\\c", "b",
                                      "",  "a\\", "\\a",  "x y",  "a/b",     "\xC3\xA9"};
        static const char* kNames[] = {"", "v", "V", "v2", "\xC3\xA9", "a\\b"};
        static const int kTypes[] = {0, 1, 1, 2, 3, 4, 4, 7, 11, 99};
        // Close together around the sizes ValueBytes makes. For the six bytes of "abc" without a
        // terminator, 5 is one short, 6 is exact and 7 is one more.
        static const int kCounts[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 64, 200};
        std::string line;
        const int calls = Between(2, 8);
        for (int i = 0; i < calls; ++i) {
            // 255 characters is the longest key name Windows allows, so the two lengths stand on
            // either side of that limit. Value names below use 255 and 300 in the same way.
            std::string key = Chance(30) ? std::string(Chance(2) ? 255 : 256, 'k') : Pick(kKeys);
            if (Chance(40)) key = "a\\\\b"; // an empty key name between the backslashes
            std::string name = Chance(30) ? std::string(Chance(2) ? 255 : 300, 'n') : Pick(kNames);
            // An empty key or name becomes "-", so a call keeps its number of fields between the
            // commas.
            const std::string k = HexOfBytes(key), n = HexOfBytes(name);
            std::string call;
            // The first two calls can only be "c" or "s", so that the reading, listing and
            // deleting calls after them have something to work on. `calls` is at least 2, so every
            // line has both.
            switch (i < 2 ? Between(0, 1) : Between(0, 7)) {
            case 0: call = "c," + k; break;
            case 1: call = "s," + k + "," + n + "," + std::to_string(Pick(kTypes)) + "," + ValueBytes(); break;
            case 2:
                call = "q," + k + "," + n + "," + std::to_string(Pick(kCounts)) + "," + (Chance(4) ? "0" : "1");
                break;
            case 3: call = "o," + k; break;
            case 4: call = "d," + k; break;
            case 5: call = "v," + k + "," + n; break;
            case 6: call = "e," + k + "," + std::to_string(Between(0, 3)); break;
            default: call = "k," + k + "," + std::to_string(Between(0, 3)); break;
            }
            // The semicolon goes between calls, with none in front of the first, as `line` starts
            // empty.
            line += (line.empty() ? "" : ";") + call;
        }
        return line;
    }

    // CALL;CALL;... (window_probe.cpp): classes registered, windows made,
    // found by class and title, sent and posted to, destroyed.
    std::string WindowLine() {
        // Only A and B are registered below. "a" differs in case alone, and "null" is a word of
        // the line's syntax for no class, not a class of that name.
        static const char* kClasses[] = {"A", "B", "a", "null"};
        static const char* kTitles[] = {"Quillon Tunes", "quillon tunes", "Quillon", "", "null", "x y", "\xC3\xA9"};
        // Registration has to come before the random calls, since a window can't be made from a
        // class that isn't registered yet.
        std::string line = "r,A;r,B";
        if (Chance(4)) line += ";r,A"; // the same class twice
        const int calls = Between(2, 10);
        for (int i = 0; i < calls; ++i) {
            std::string cls = Pick(kClasses), title = Pick(kTitles);
            // Keeps a missing title apart from an empty one: "null" stays as a word, while "" goes
            // through HexOfBytes and becomes "-".
            const std::string t = title == "null" ? "null" : HexOfBytes(title);
            // Drawn on every turn, also for calls that don't use it. Moving the draw into the
            // cases would shift random_ and with it the later choices for the same seed.
            const std::string index = std::to_string(Between(0, 3));
            std::string call;
            switch (Between(0, 7)) {
            case 0:
            // Making a window needs a class, so "null" becomes A here, and a missing title is
            // written as an empty one. Two of the eight cases lead here, so windows are made about
            // twice as often as any other call is.
            case 1: call = "w," + (cls == "null" ? std::string("A") : cls) + "," + (t == "null" ? "-" : t); break;
            case 2:
                // Without a class an empty or missing title matches the windows
                // of every other program on the desktop too.
                if (cls == "null" && (t == "null" || t == "-")) cls = "A";
                // Uses `cls` after the check above has had its chance to replace it, so the search
                // without a class is left only with a title that has text.
                call = "f," + cls + "," + t;
                break;
            case 3:
                call = "s," + index + "," + std::to_string(Between(0, 5)) + "," + std::to_string(Between(0, 9)) + "," +
                       std::to_string(Between(-3, 9));
                break;
            case 4:
                // The same fields and ranges as the "s" call, so that sending and posting are
                // tried with the same kind of values, a negative last one included.
                call = "p," + index + "," + std::to_string(Between(0, 5)) + "," + std::to_string(Between(0, 9)) + "," +
                       std::to_string(Between(-3, 9));
                break;
            case 5: call = "g"; break;
            case 6: call = "d," + index; break;
            default: call = "t," + index; break;
            }
            line += ";" + call;
        }
        return line + ";g";
    }

    // The file's first bytes as a window's title, made and found again.
    std::string WindowLinesFrom(const std::string& bytes) {
        const std::string title = HexOfBytes(bytes.substr(0, 60));
        // The title is searched for with its class and without one, so both searches should meet
        // the window made just before.
        return "r,A;w,A," + title + ";f,A," + title + ";f,null," + title + ";t,0\n";
    }

    // A file's first bytes as a value's data, set and read back.
    std::string RegistryLinesFrom(const std::string& bytes) {
        std::string data;
        // Two digits a byte, not HexOfBytes: a value's data is raw bytes, and joining UTF-8
        // sequences into units would change them.
        for (unsigned char b : bytes.substr(0, 200)) data += Hex(b, 2);
        if (data.empty()) data = "-";
        // 0061 is the key "a" and 0076 the name "v". The data has at most 200 bytes, so a count of
        // 300 is above any of it, while 64 is below that of a longer file.
        return "c,0061;s,0061,0076,3," + data + ";q,0061,0076,64,1;q,0061,0076,300,1\n";
    }

    // A call of text_probe.cpp: GetTextExtentExPointW or DrawTextW with a
    // text of words, white space, prefixes, line ends and letters of other
    // scripts, at one of a few heights.
    std::string TextLine() {
        const std::string text = HexOfBytes(LayoutText());
        // Four hex digits make a unit: "0061000a" has 8 characters and so 2 units. The "-" of an
        // empty text must count as none.
        const int units = text == "-" ? 0 : static_cast<int>(text.size() / 4);
        std::string count = "-";
        // An explicit count is rare, one line in 15. A third of those say -1, the Win32 convention
        // for a text that ends at its terminator; the others stay within 0 and the number of
        // units, so the count never reaches past the text.
        if (Chance(15)) count = Chance(3) ? "-1" : std::to_string(Between(0, units));
        if (Chance(2)) {
            // Widths at and below nothing, where no character can fit, up to one that is wider
            // than most of the texts.
            static const int kMax[] = {-1, 0, 1, 5, 20, 37, 64, 100, 200, 1000};
            const int max = Chance(2) ? Pick(kMax) : Between(0, 300);
            return "e " + FontOfLine() + " " + std::to_string(Between(0, 3)) + " " + std::to_string(max) + " " + count +
                   " " + text;
        }
        // Zero digits means no padding, so the format is written as short as it is, 410 for
        // example.
        return "d " + FontOfLine() + " " + Hex(TextFormat(), 0) + " " + TextRectangle() + " " + count + " " + text;
    }

    // A file's first bytes as a text, measured and laid out.
    std::string TextLinesFrom(const std::string& bytes) {
        // An empty file gives "-" in all three lines, which then measure and lay out no text.
        const std::string text = HexOfBytes(bytes.substr(0, 120));
        // Measured; broken into lines (DT_WORDBREAK | DT_CALCRECT); one line
        // shortened (DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS).
        return "e -13 0 3 100 - " + text + "\nd -13 0 410 0 0 120 400 - " + text + "\nd -13 0 8024 0 0 90 30 - " +
               text + "\n";
    }

private:
    // Gives two fields, the height and a second one that is 3 in one line of four. In GDI's
    // convention a negative height is that of the characters and a positive one that of the whole
    // cell, so both ways of choosing a font are covered.
    std::string FontOfLine() {
        static const char* kHeights[] = {"-13", "-13", "-11", "-16", "12", "20"};
        return std::string(Pick(kHeights)) + " " + (Chance(4) ? "3" : "0");
    }

    std::string LayoutText() {
        // Pieces that ask for a layout decision: words to break at, one too long for many
        // rectangles, tabs, and line ends in each form. With prefixes on, "&&" shows one ampersand
        // and "&T" underlines the T, so "&&&x" needs both rules. "e" with a combining accent is
        // two units for one visible letter. Neighbours combine further, as "\r" before "\n" does.
        static const char* kPieces[] = {"a",
                                        "Quillon",
                                        "Tunes",
                                        "x",
                                        "WWW",
                                        "iiii",
                                        "Supercalifragilisticexpialidocious",
                                        " ",
                                        " ",
                                        "  ",
                                        "\t",
                                        "\t\t",
                                        "&",
                                        "&&",
                                        "&T",
                                        "&&&x",
                                        "\n",
                                        "\r\n",
                                        "\r",
                                        "\n\n",
                                        "...",
                                        "\xE2\x80\xA6",
                                        "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1",
                                        "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
                                        "Caf\xC3\xA9",
                                        "\xC3\x9F",
                                        "e\xCC\x81",
                                        "\xC2\xA0",
                                        "-",
                                        "1,5",
                                        "(x)",
                                        "A.",
                                        "Ab-cd"};
        std::string text;
        // One text in ten is empty, which the callers see as "-".
        const int pieces = Chance(10) ? 0 : Between(1, 10);
        for (int i = 0; i < pieces; ++i) text += Pick(kPieces);
        return text;
    }

    unsigned TextFormat() {
        // The module's and the emulator's forms, then any mix of the others.
        static const unsigned kUsed[] = {0x20 | 0x4,   0x20 | 0x4 | 0x800,  0x400,        0x8000, 0x8000 | 0x2,
                                         0x8000 | 0x1, 0x20 | 0x4 | 0x8000, 0x10 | 0x400, 0x1};
        static const unsigned kFlags[] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x100, 0x400, 0x800, 0x8000};
        // A third of the formats are forms in use. Every third of these gets 0x400, DT_CALCRECT,
        // added, so that the same form is also measured instead of drawn; on a form that has the
        // bit already this changes nothing.
        if (Chance(3)) return Pick(kUsed) | (Chance(3) ? 0x400u : 0u);
        unsigned format = 0;
        const int flags = Between(1, 5);
        // Flags are drawn with repeats and merged by OR, so five draws may set fewer than five
        // bits: 0x10, 0x10 and 0x1 give 0x11. At least one bit is always set.
        for (int i = 0; i < flags; ++i) format |= Pick(kFlags);
        return format;
    }

    // Returns left, top, right and bottom. The size is drawn apart from the corner and then added,
    // so left -50 with width 120 gives right 70. The negative sizes put right before left or
    // bottom above top, to try an inverted rectangle.
    std::string TextRectangle() {
        static const int kWidths[] = {0, 1, 10, 30, 50, 64, 90, 120, 176, 400, -20};
        static const int kHeights[] = {0, 5, 13, 15, 16, 30, 64, 200, -10};
        const int left = Chance(4) ? Between(-50, 50) : 0, top = Chance(4) ? Between(-50, 50) : 0;
        const int width = Chance(2) ? Pick(kWidths) : Between(0, 250);
        const int height = Chance(2) ? Pick(kHeights) : Between(0, 100);
        return std::to_string(left) + " " + std::to_string(top) + " " + std::to_string(left + width) + " " +
               std::to_string(top + height);
    }

    // Data of a value: text with and without its terminator, an odd count,
    // four bytes and others, or none.
    std::string ValueBytes() {
        // Written as little-endian UTF-16 in bytes, so "a" is 6100 here, whereas the key and name
        // fields spell units and have 0061.
        switch (Between(0, 5)) {
        case 0: return "610062006300";         // "abc" without a terminator
        case 1: return "6100620063000000";     // "abc" with one
        case 2: return "61006200630000000000"; // and a list's second one
        case 3: return "610062";               // an odd count
        case 4: return Hex(random_(), 2 * Between(1, 8));
        default: return "-";
        }
    }

    // Not all of them are acceptable to a parser: a declaration must be the very first thing in a
    // document, which the one with a leading space is not, and some name a version or an encoding
    // that may not suit the text that follows.
    static constexpr const char* kDeclarations[] = {"<?xml version=\"1.0\"?>",
                                                    "<?xml version=\"1.0\" encoding=\"utf-8\"?>",
                                                    "<?xml version=\"1.0\" encoding=\"UTF-16\"?>",
                                                    "<?xml version='1.0' standalone='yes'?>",
                                                    "<?xml version=\"2.0\"?>",
                                                    " <?xml version=\"1.0\"?>",
                                                    "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>"};
    // The last entry, a no-break space, isn't white space in XML. Between attributes or outside
    // the root element it makes the document malformed, unlike the other five.
    static constexpr const char* kSpaces[] = {" ", "\n", "\r\n", "\t", "  \n  ", "\xC2\xA0"};
    static constexpr const char* kStrays[] = {"<x/>", "text", "&amp;", "</colorscheme>", "<!-- c -->", "<?pi?>"};

    // Text with references and white space; in an attribute no '<'.
    std::string Text(bool attribute) {
        // References come in sound and unsound forms on purpose: &#x10FFFF; is the last code point
        // and &#x110000; one past it, while &#0; and &#xD800; name no character XML allows. "]]>"
        // may not stand in plain content, and a bare "&" may join with the piece after it.
        static const char* kPieces[] = {"a",
                                        "Caf\xC3\xA9",
                                        "#FF0000",
                                        " ",
                                        "  ",
                                        "\t",
                                        "\n",
                                        "\r\n",
                                        "&amp;",
                                        "&lt;",
                                        "&gt;",
                                        "&quot;",
                                        "&apos;",
                                        "&#65;",
                                        "&#x263A;",
                                        "&#0;",
                                        "&#xD800;",
                                        "&#x10FFFF;",
                                        "&#x110000;",
                                        "&e;",
                                        "&m;",
                                        "&undefined;",
                                        "&",
                                        "&#;",
                                        "]]>",
                                        "\"",
                                        "'",
                                        "\x01",
                                        "\xEF\xBF\xBE",
                                        "\xF0\x9F\x98\x80",
                                        "12",
                                        "-3"};
        std::string text;
        const int pieces = Between(0, 4);
        for (int i = 0; i < pieces; ++i) {
            std::string piece = Pick(kPieces);
            // A value that Element puts in double quotes therefore can't be ended by its own text.
            // One in single quotes still can be, which gives some malformed start tags.
            if (attribute && piece == "\"") piece = "'";
            text += piece;
        }
        // Inside CDATA the "<x>&amp;" is plain characters, not an element and a reference; the
        // other form is a section of white space alone. Attributes are left out here and below
        // because '<' may not appear in them.
        if (!attribute && Chance(8)) text += "<![CDATA[" + std::string(Chance(2) ? "<x>&amp;" : " ") + "]]>";
        if (!attribute && Chance(10)) text += "<?pi data?>";
        return text;
    }

    // Writes an element with its attributes, text and children by calling itself one level deeper
    // for each child. The names lean towards colorscheme, scheme and color at depths 0, 1 and 2,
    // so that the path queries of DomLine have matches, yet other names turn up at each depth.
    std::string Element(int depth) {
        static const char* kNames[] = {"colorscheme", "scheme", "color", "row", "b", "x:y", "color2", "_a"};
        static const char* kAttributes[] = {"name", "value", "id", "xml:space", "xmlns:x"};
        std::string name = depth == 0 && !Chance(8) ? "colorscheme" : Pick(kNames);
        if (depth == 1 && Chance(2)) name = "scheme";
        if (depth == 2 && Chance(2)) name = "color";
        std::string out = "<" + name;
        const int attributes = Between(0, 3);
        // Names are drawn independently, so an element may carry the same attribute twice, which
        // XML forbids.
        for (int i = 0; i < attributes; ++i) {
            const std::string attribute = Pick(kAttributes);
            // These two get fixed values because a parser gives them a meaning: xml:space takes
            // one of two words, and xmlns:x binds the prefix that the element name x:y needs.
            // Without that binding on the element or an ancestor, the prefix is undeclared.
            const std::string value = attribute == "xml:space" ? (Chance(2) ? "preserve" : "default")
                                      : attribute == "xmlns:x" ? "urn:x"
                                                               : Text(true);
            out += std::string(Pick(kSpaces)) + attribute + (Chance(2) ? "=\"" + value + "\"" : "='" + value + "'");
        }
        if (Chance(5)) return out + "/>";
        out += ">";
        // Ends the recursion: elements at depth 3 get no children. With at most three at each
        // level, a document has no more than 1 + 3 + 9 + 27 = 40 elements.
        const int children = depth < 3 ? Between(0, 3) : 0;
        for (int i = 0; i < children; ++i) {
            if (Chance(2)) out += Text(false);
            out += Element(depth + 1);
        }
        out += Text(false);
        if (Chance(40)) return out; // never closed
        // "other" isn't among kNames, so this closing tag never matches its start tag.
        return out + "</" + (Chance(60) ? std::string("other") : name) + ">";
    }

    // Serves as literal text in formats and as the end of text arguments. "%%" prints one percent
    // sign in a format but is two plain characters in an argument. Keep empty strings out:
    // FormatLine relies on that.
    static constexpr const char* kLiterals[] = {"x", "ab", "%%", " ", "\xC3\xA9", "-"};

    // N is deduced from the array, so a table can grow without a change here. An entry listed
    // twice is picked twice as often, which several tables use. The result refers into the table
    // itself and isn't a copy.
    template <class T, std::size_t N>
    const T& Pick(const T (&items)[N]) {
        return items[std::uniform_int_distribution<std::size_t>(0, N - 1)(random_)];
    }
    // Both ends are included, and `low` must not exceed `high`.
    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    // True once in `in` calls on average: Chance(4) is a quarter, Chance(1) is always true. `in`
    // must be at least 1.
    bool Chance(int in) { return Between(1, in) == 1; }

    long long EdgeInteger() {
        // Neighbours on both sides of each limit, such as 127 and 128 or -32768 and -32769, so
        // that a conversion meets the last value that fits and the first that doesn't.
        static const long long kEdges[] = {0,
                                           1,
                                           -1,
                                           2,
                                           127,
                                           128,
                                           -128,
                                           -129,
                                           255,
                                           256,
                                           32767,
                                           32768,
                                           -32768,
                                           -32769,
                                           65535,
                                           65536,
                                           2147483647LL,
                                           2147483648LL,
                                           -2147483647LL - 1,
                                           -2147483649LL,
                                           4294967295LL,
                                           4294967296LL,
                                           INT64_MAX,
                                           INT64_MIN};
        if (Chance(2)) return Pick(kEdges) + Between(-1, 1);
        // The shift spreads the sizes, where plain 64-bit draws would nearly all be huge. It keeps
        // the sign: a shift of 0 leaves the full range, 32 leaves a 32-bit value, and 63 leaves
        // just 0 or -1.
        return static_cast<long long>(random_()) >> Between(0, 63);
    }

    double EdgeReal() {
        // The halves tell rounding rules apart: 2.5 becomes 2 when ties go to even and 3 when they
        // go away from zero. 0.49999999999999994 is the double just below 0.5; adding 0.5 and
        // cutting off the fraction wrongly gives 1. The two values near 9.2e18 and 1.8e19 are 2 to
        // the 63rd and 64th, the first beyond the signed and unsigned 64-bit ranges.
        static const double kEdges[] = {0.0,
                                        -0.0,
                                        0.5,
                                        -0.5,
                                        1.5,
                                        2.5,
                                        -2.5,
                                        0.49999999999999994,
                                        1e-300,
                                        1e300,
                                        127.5,
                                        128.5,
                                        255.5,
                                        -128.5,
                                        32767.5,
                                        32768.5,
                                        -32768.5,
                                        65535.5,
                                        2147483647.5,
                                        2147483648.5,
                                        -2147483648.5,
                                        4294967295.5,
                                        9.2233720368547758e18,
                                        1.8446744073709552e19,
                                        1e15,
                                        1e16,
                                        123456789012345.6,
                                        0.1,
                                        1.0 / 3};
        switch (Between(0, 4)) {
        case 0: {
            std::uint64_t bits = random_();
            double value;
            std::memcpy(&value, &bits, sizeof value);
            return value; // any bits: NaNs, infinities, denormals
        }
        // Moves an integer by quarters, up to one either way, to land on halves and just beside
        // them: 127 with 2 * 0.25 is 127.5.
        case 1: return static_cast<double>(EdgeInteger()) + Between(-4, 4) * 0.25;
        // An exponent from -60 to 70 covers values that round to zero as well as values no 64-bit
        // integer can hold.
        case 2: return std::ldexp(std::uniform_real_distribution<double>(-1, 1)(random_), Between(-60, 70));
        // Takes cases 3 and 4, so two draws in five come from the table. The sign flip also gives
        // the negative of entries listed only as positive.
        default: return Pick(kEdges) * (Chance(2) ? 1 : -1);
        }
    }

    // Text that a number parser has to judge: signs, digits, separators,
    // exponents, prefixes, words and white space in any order.
    std::string NumberText() {
        // Each piece means little alone; joined they make the cases: "-" and "2147483648" give the
        // lowest LONG, "&H" and "FF" a hex number, "1e309" a real beyond the range of a double.
        // Among the escapes are an Arabic and a full-width digit, a minus sign that isn't the
        // ASCII one, and two spaces of other kinds.
        static const char* kPieces[] = {"0",
                                        "1",
                                        "7",
                                        "9",
                                        "12",
                                        "255",
                                        "256",
                                        "65535",
                                        "2147483647",
                                        "2147483648",
                                        "4294967295",
                                        "9223372036854775807",
                                        "18446744073709551616",
                                        "-",
                                        "+",
                                        ".",
                                        ",",
                                        "e",
                                        "E",
                                        "e+",
                                        "e-",
                                        "d",
                                        "&H",
                                        "&h",
                                        "&O",
                                        "&",
                                        "0x",
                                        "FF",
                                        " ",
                                        "\t",
                                        "\n",
                                        "\xC2\xA0",
                                        "\xE2\x88\x92",
                                        "\xD9\xA3",
                                        "\xEF\xBC\x95",
                                        "$",
                                        "(",
                                        ")",
                                        "%",
                                        "True",
                                        "False",
                                        "true",
                                        "#",
                                        "1,000",
                                        "1.5",
                                        ".5",
                                        "5.",
                                        "1e308",
                                        "1e309",
                                        "1e-320",
                                        "Inf",
                                        "NaN",
                                        "\xE3\x80\x80",
                                        "x",
                                        "00"};
        std::string text;
        // Zero pieces are allowed, so the empty text is judged too.
        const int pieces = Between(0, 6);
        for (int i = 0; i < pieces; ++i) text += Pick(kPieces);
        return text;
    }

    // Spells a value in the form its type calls for: "-" for types 0 and 1, which carry none, bits
    // in hex for reals, hex units or "null" for text, and decimal for the integers.
    std::string VariantValue(int type) {
        switch (type) {
        case 0:
        case 1: return "-";
        case 4: {
            float value = static_cast<float>(EdgeReal());
            // The bits go out instead of decimal digits, so that negative zero and NaNs survive
            // the trip through text. 1.5 as a float is 3fc00000.
            std::uint32_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            return Hex(bits, 8);
        }
        case 5: {
            double value = EdgeReal();
            std::uint64_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            // Sixteen digits for the 64 bits: 1.5 as a double is 3ff8000000000000.
            return Hex(bits, 16);
        }
        case 8:
            if (Chance(50)) return "null";
            // A quarter of the texts are real numbers in a well-formed spelling; the others are
            // NumberText's mixtures, many of which aren't numbers.
            return HexOfBytes(Chance(4) ? RealText() : NumberText());
        default: return IntegerOf(type, EdgeInteger());
        }
    }

    // An integer as the source type holds it, so that the line names the
    // value converted.
    static std::string IntegerOf(int type, long long v) {
        // The cast keeps the low bits, as storing into the type would: 300 becomes 44 for type 17,
        // 40000 becomes -25536 for type 2, and -1 becomes 18446744073709551615 for type 21. The
        // 8-bit types print as numbers, not as characters, because to_string takes them as int.
        switch (type) {
        case 16: return std::to_string(static_cast<std::int8_t>(v));
        case 17: return std::to_string(static_cast<std::uint8_t>(v));
        case 2:
        case 11: return std::to_string(static_cast<std::int16_t>(v));
        case 18: return std::to_string(static_cast<std::uint16_t>(v));
        case 3:
        case 22: return std::to_string(static_cast<std::int32_t>(v));
        case 19:
        case 23: return std::to_string(static_cast<std::uint32_t>(v));
        case 21: return std::to_string(static_cast<std::uint64_t>(v));
        default: return std::to_string(v);
        }
    }

    // A real as a C library spells it, for texts that are numbers.
    std::string RealText() {
        char text[64];
        static const char* kForms[] = {"%.17g", "%g", "%.3f", "%e", "%.0f", "%.15g"};
        // snprintf stops at 63 characters and a terminator. "%.0f" of 1e300 would need 301 digits,
        // so the text then holds the first 63 of them, still a number to parse.
        std::snprintf(text, sizeof text, Pick(kForms), EdgeReal());
        return text;
    }

    // A directive: flags, width, precision, size and kind, its argument
    // (typed, for the probe) into `arg`.
    std::string Directive(std::string& arg) {
        static const char* kFlags[] = {"", "", "-", "+", " ", "#", "0", "-0", "+ "};
        // Repeated empty entries make a directive without a width, and below without a precision,
        // more common.
        static const char* kWidths[] = {"", "", "1", "5", "12", "*"};
        static const char* kPrecisions[] = {"", "", ".0", ".2", ".10", ".*"};
        static const char* kInts[] = {"d",  "i",  "u",    "x",    "X",   "o", "hd", "hu", "ld",
                                      "lu", "lx", "I64d", "I64x", "lld", "c", "hc", "lc", "C"};
        static const char* kReals[] = {"f", "e", "E", "g", "G"};
        static const char* kTexts[] = {"s", "ls", "ws", "hs", "S"};
        std::string d = std::string("%") + Pick(kFlags);
        // Collects the arguments for '*'. They must come before the value's own, width first,
        // because the formatter takes them in that order: "%*.*d" may get "i:5 i:2 i:7".
        std::string star;
        const std::string width = Pick(kWidths), precision = Pick(kPrecisions);
        // A negative width taken from an argument means left alignment, and a negative precision
        // below counts as none given, so both ranges start below zero.
        if (width == "*") star += "i:" + std::to_string(Between(-12, 12)) + " ";
        if (precision == ".*") star += "i:" + std::to_string(Between(-3, 12)) + " ";
        d += width + precision;
        // Half of the directives print integers or characters; reals, texts and the forms without
        // an argument share the rest equally.
        switch (Between(0, 5)) {
        case 0:
        case 1:
        case 2: {
            const std::string kind = Pick(kInts);
            // Only these kinds take a 64-bit argument. "ld", "lu" and "lx" stay with "i:", since a
            // long has 32 bits on Windows. An argument of the wrong size could make the directives
            // after it read the wrong values.
            const bool wide = kind.find("I64") != std::string::npos || kind.find("ll") != std::string::npos;
            int value = static_cast<int>(EdgeInteger());
            if (kind == "hc" || kind == "C") value &= ~0x80; // a narrow character in ASCII
            // A 64-bit kind draws a fresh integer, as `value` has already been cut to 32 bits.
            arg = star + (wide ? "l:" : "i:") + std::to_string(wide ? EdgeInteger() : value);
            return d + kind;
        }
        case 3: {
            double value = EdgeReal();
            std::uint64_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            arg = star + "r:" + Hex(bits, 16);
            return d + Pick(kReals);
        }
        case 4: {
            const std::string kind = Pick(kTexts);
            // In the wide formatter a plain "s" takes wide text, and "S" or an "h" asks for
            // narrow. The argument's letter has to agree, or the text would be read in units of
            // the wrong size.
            const bool narrow = kind == "hs" || kind == "S";
            const std::string text = Chance(10) ? "null" : HexOfBytes(NumberText() + Pick(kLiterals));
            // "null" must bypass BytesOfUnits, which would take the word for hex units.
            arg = star + (narrow ? "n:" : "w:") + (narrow && text != "null" ? BytesOfUnits(text) : text);
            return d + kind;
        }
        default:
            // The result is a new string, so `d` and the arguments in `star` are dropped together.
            // Keeping one without the other would leave a '*' without its argument.
            arg.clear(); // no argument, and no width or precision to take one
            return Chance(2) ? "%%" : "%" + std::string(1, "yqkZ"[Between(0, 3)]);
        }
    }

    // `digits` is the least number of digits, filled with zeros, and not a limit: Hex(0x61, 4) is
    // "0061" and Hex(0x410, 0) is "410". The letters are lower case. Sixteen digits are the most a
    // value needs, so `text` has room to spare.
    static std::string Hex(std::uint64_t value, int digits) {
        char text[24];
        std::snprintf(text, sizeof text, "%0*llx", digits, static_cast<unsigned long long>(value));
        return text;
    }

    // UTF-8 bytes as hex UTF-16 units ("-" for none); a byte that starts no
    // valid sequence stands for itself.
    static std::string HexOfBytes(const std::string& bytes) {
        std::string hex;
        // The step is taken at the end of the body, because a sequence uses up one, two or three
        // bytes.
        for (std::size_t i = 0; i < bytes.size();) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            unsigned unit = b;
            std::size_t length = 1;
            // C3 A9 gives (3 << 6) | 0x29, which is "00e9". The range starts at C2 because C0 and
            // C1 can only begin overlong forms. The length check keeps a sequence cut off at the
            // end from reading past it; its bytes are then written one by one.
            if (b >= 0xC2 && b < 0xE0 && i + 1 < bytes.size()) {
                unit = ((b & 0x1F) << 6) | (static_cast<unsigned char>(bytes[i + 1]) & 0x3F);
                length = 2;
            } else if (b >= 0xE0 && b < 0xF0 && i + 2 < bytes.size()) {
                // Three bytes give four, six and six bits: E2 80 A6 becomes 0x2000 | 0 | 0x26,
                // written as "2026".
                unit = ((b & 0x0F) << 12) | ((static_cast<unsigned char>(bytes[i + 1]) & 0x3F) << 6) |
                       (static_cast<unsigned char>(bytes[i + 2]) & 0x3F);
                length = 3;
            }
            hex += Hex(unit & 0xFFFF, 4);
            i += length;
        }
        // An empty field would leave nothing between two separators and shift the ones after it,
        // so no text needs a mark of its own.
        return hex.empty() ? "-" : hex;
    }

    // Hex units as hex bytes of a narrow text argument, in ASCII: the code
    // pages differ by design (the stand-in's is UTF-8, Wine's Windows-1252),
    // so a unit beyond ASCII becomes '?'.
    static std::string BytesOfUnits(const std::string& units) {
        if (units == "-") return units;
        std::string hex;
        // Keeps one byte for each unit. A unit is ASCII when its first two digits are 00 and the
        // third is below 8: "0041" gives "41", while "00e9" fails on the 'e' and gives "3f". The
        // character comparison works because Hex writes letters, which sort after the digits in
        // ASCII.
        for (std::size_t i = 0; i + 4 <= units.size(); i += 4)
            hex += units.compare(i, 2, "00") == 0 && units[i + 2] < '8' ? units.substr(i + 2, 2) : "3f";
        return hex;
    }

    // Advanced by nearly every method here, so none of those can be const.
    std::mt19937_64 random_;
};

} // namespace qtp::differential
