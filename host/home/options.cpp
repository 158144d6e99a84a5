/*
 * Turns the command line into complete Options, or into one error message and no options.
 * ParseOptions first reads the arguments in order, checking each value as it comes, then rejects
 * combinations that exclude one another, and last fills in what was not given. The Given flags
 * carry between these steps whether the user set a value, since a default and a given value can
 * look alike. SheetHeader words the finished options for people, so it expects what ParseOptions
 * returned.
 */
#include "host/home/options.h"

#include "host/home/phone_clock.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace home {

const char kDemoKeys[] = "down@0 action@600 right@3400 left@6200 scheme:dark@9000 up@9800 down@10400";

// The ranges told here are set separately in ParseOptions, for instance 1-8 for --zoom and 1-9 for
// --boots, so a change there needs one here.
const char kUsage[] =
    "usage: qtp-home [options]\n"
    "  Runs the home screen of an emulated smartphone with the rows of a home\n"
    "  layout, the module's row among them, and prints a trace of every event.\n"
    "  Without options: a short demo on the samples, frames and a contact sheet\n"
    "  in ./qtp-home-output.\n"
    "\n"
    "  --layout FILE          the home layout (default: the sample layout)\n"
    "  --scheme NAME=FILE     a colour scheme; give it more than once, the first\n"
    "                         is in force at the start (default: light and dark\n"
    "                         from the samples)\n"
    "  --keys SCRIPT          keys with emulated times in ms, for example\n"
    "                         \"down@0 right@500 action@1500 left@2200 scheme:dark@3000\";\n"
    "                         keys: up down left right action scheme:NAME\n"
    "  --interactive          a window for a person instead of a script\n"
    "  --zoom N               the screen enlarged N times on the contact sheet,\n"
    "                         in the animation and in the window (1-8; default 2,\n"
    "                         interactive 3)\n"
    "  --out DIR              frames (frame-NNN.png), contact-sheet.png and\n"
    "                         animation.webp (default ./qtp-home-output)\n"
    "  --trace FILE           the trace also as JSON lines\n"
    "  --state DIR            keep the registry, the desktop and the rows'\n"
    "                         settings cache in DIR across runs (default: a\n"
    "                         private world, removed at the end)\n"
    "  --boots N              boot the phone N times (1-9, default 2): the first\n"
    "                         boot makes each row from the layout and saves it,\n"
    "                         each later one restores the rows from the saved\n"
    "                         settings; the keys go to the last boot\n"
    "  --fresh                ignore the settings cache found at the start: the\n"
    "                         first boot makes every row from the layout\n"
    "  --check-persistence    after the boots, save each row, restore a fresh one\n"
    "                         from the stream alone and compare their paints pixel\n"
    "                         for pixel (takes no --keys)\n"
    "  --device 3.0|4.2       the emulated Windows CE smartphone (default 4.2)\n"
    "  --screen WIDTHxHEIGHT  the phone's whole screen in pixels, its status bar\n"
    "                         and soft-key bar with it (default 176x220)\n"
    "  --date YYYY-MM-DDTHH:MM  the phone's clock at the start (default: now)\n"
    "  --speed N              run N times as fast as real time (0.001-1000000)\n"
    "                         instead of on emulated time, which stands still\n"
    "                         while the screen or the player works and jumps to\n"
    "                         the next key or timer, so that a script gives the\n"
    "                         same frames on any machine (interactive: real time)\n"
    "  --module FILE          the module (default: QTP_HomePlugin.dll beside this program)\n"
    "  --player FILE          the stand-in player (default: qtp-player beside this program)\n"
    "  --install FILE.cab     install a CE installation cabinet into the world first,\n"
    "                         as the phone does (its files, registry and home\n"
    "                         layout, which is then used)\n"
    "  --help                 this text\n"
    "\n"
    "  Exit status: 0 done, 1 a persistence check found a difference or the run\n"
    "  went wrong (a repaint that a row owed never came, or no player for the\n"
    "  rows' commands), 2 bad input, a --state folder in use or output that\n"
    "  cannot be written, 3-5 the module's registration failed (as\n"
    "  qtp-regsvr), 128+N stopped by signal N (every player closed and the\n"
    "  private world removed first).\n";

namespace {

// Reads the width, an x in either case, and the height with nothing after it: for 176x220 the
// first strtol stops at the x and the second at the end. Both outputs stay untouched unless the
// whole text passes.
bool ParseSize(const std::string& text, int* width, int* height) {
    char* end = nullptr;
    // strtol reports overflow through errno and does not clear it on success, so an older error
    // would otherwise reject a good number.
    errno = 0;
    long w = std::strtol(text.c_str(), &end, 10);
    if (errno || end == text.c_str() || (*end != 'x' && *end != 'X')) return false;
    const char* second = end + 1;
    long h = std::strtol(second, &end, 10);
    if (errno || end == second || *end != '\0') return false;
    // Checked while still long, so the narrowing to int below loses nothing. Negative numbers,
    // which strtol accepts, fail here too.
    if (w < 16 || w > 4096 || h < 16 || h > 4096) return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

// Takes the whole text as one number from low to high, both included, and writes value only on
// success. The forms strtod knows are accepted, so 1e3 is 1000.
bool ParseNumber(const std::string& text, double low, double high, double* value) {
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(text.c_str(), &end);
    // strtod also reads inf and nan. A nan is neither below low nor above high, so the range test
    // alone would let it through.
    if (errno || end == text.c_str() || *end != '\0' || !std::isfinite(v) || v < low || v > high) return false;
    *value = v;
    return true;
}

// Names a scheme after its file: schemes/dark.xml gives dark, and a.b.xml gives a.b, since only
// the last ending is cut.
std::string StemOf(const std::string& file) {
    std::size_t slash = file.find_last_of('/');
    std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    std::size_t dot = name.rfind('.');
    // A dot in first place does not start an ending, so .xml stays .xml instead of becoming an
    // empty name.
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

} // namespace

// An option given twice keeps its last value, except --scheme, which adds to a list. --help does
// not end the reading, so a bad argument beside it still fails.
std::optional<Options> ParseOptions(const std::vector<std::string>& arguments, std::string* error) {
    Options options;
    auto fail = [error](const std::string& message) {
        *error = message;
        return std::nullopt;
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        // Takes the following argument and moves i onto it, so that the loop does not read it
        // again as an option. It is taken as it stands, even when it begins with two dashes: after
        // --out, --fresh is a folder's name.
        auto value = [&](std::string* into) {
            if (i + 1 >= arguments.size()) return false;
            *into = arguments[++i];
            return true;
        };
        std::string text;
        if (option == "--help" || option == "-h") {
            options.help = true;
        } else if (option == "--interactive") {
            options.interactive = true;
        } else if (option == "--fresh") {
            options.fresh = true;
        } else if (option == "--check-persistence") {
            options.checkPersistence = true;
        } else if (option == "--layout" || option == "--out" || option == "--trace" || option == "--state" ||
                   option == "--module" || option == "--player" || option == "--keys" || option == "--install") {
            if (!value(&text)) return fail(option + " needs a value");
            // An empty --keys is let through, and keysGiven keeps it apart from no --keys at all,
            // which brings in the demo keys.
            if (text.empty() && option != "--keys") return fail(option + " needs a value, not an empty text");
            if (option == "--layout") options.layout = text;
            if (option == "--out") options.out = text;
            if (option == "--trace") options.trace = text;
            if (option == "--state") options.state = text;
            if (option == "--module") options.module = text;
            if (option == "--install") options.install = text;
            if (option == "--player") options.player = text;
            if (option == "--keys") {
                options.keys = text;
                options.keysGiven = true;
            }
        } else if (option == "--scheme") {
            if (!value(&text)) return fail("--scheme needs NAME=FILE (or FILE)");
            // The first = divides, so night=a=b.xml is the name night and the file a=b.xml.
            // Without one, the whole text is the file and StemOf finds the name.
            std::size_t equals = text.find('=');
            SchemeChoice choice;
            choice.file = equals == std::string::npos ? text : text.substr(equals + 1);
            choice.name = equals == std::string::npos ? StemOf(text) : text.substr(0, equals);
            if (choice.name.empty() || choice.file.empty())
                return fail("--scheme " + text + ": give NAME=FILE, both not empty");
            // A key script names a scheme in one item: a name with a space,
            // an @, a comma or a control character could never be chosen.
            bool control = std::any_of(choice.name.begin(), choice.name.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
            if (control || choice.name.find_first_of(" @,") != std::string::npos)
                return fail("--scheme " + text +
                            ": a scheme's name has no spaces, no @, no comma and no control characters");
            for (const SchemeChoice& known : options.schemes)
                if (known.name == choice.name)
                    return fail("--scheme " + text + ": the name " + choice.name + " is given twice");
            options.schemes.push_back(choice);
        } else if (option == "--device") {
            if (!value(&text)) return fail("--device needs 3.0 or 4.2");
            // Two spellings lead to one version: 4.2 and 4.20 both give 4.20 in device.version,
            // while deviceName, which SheetHeader shows, becomes 4.2.
            if (text == "3.0" || text == "3") {
                options.device.version = "3.0";
            } else if (text == "4.2" || text == "4.20") {
                options.device.version = "4.20";
            } else {
                return fail("--device " + text + ": the devices are 3.0 and 4.2 (Windows CE smartphones)");
            }
            options.deviceName = text == "3" ? "3.0" : text == "4.20" ? "4.2" : text;
        } else if (option == "--screen") {
            if (!value(&text) || !ParseSize(text, &options.device.screenWidth, &options.device.screenHeight))
                return fail("--screen " + text + ": give WIDTHxHEIGHT, each side from 16 to 4096 pixels");
        } else if (option == "--speed") {
            if (!value(&text) || !ParseNumber(text, 0.001, 1000000, &options.speed))
                return fail("--speed " + text + ": give a number from 0.001 to 1000000");
            options.speedGiven = true;
        } else if (option == "--zoom" || option == "--boots") {
            double whole = 0;
            double most = option == "--zoom" ? 8 : 9;
            // ParseNumber allows fractions, so 2.5 is in range and only the floor test turns it
            // away; 2.0 passes as 2.
            if (!value(&text) || !ParseNumber(text, 1, most, &whole) || whole != std::floor(whole))
                return fail(option + " " + text + ": give a whole number from 1 to " +
                            std::to_string(static_cast<int>(most)));
            (option == "--zoom" ? options.zoom : options.boots) = static_cast<int>(whole);
            // Zoom needs a flag because its default depends on --interactive, which may come later
            // on the line.
            if (option == "--zoom") options.zoomGiven = true;
        } else if (option == "--date") {
            CivilTime start;
            // Parsed only to check it; what is kept is the text.
            if (!value(&text) || !ParseCivilTime(text, &start))
                return fail("--date " + text + ": give YYYY-MM-DDTHH:MM, for example 2026-12-22T09:41");
            options.date = text;
        } else {
            return fail("unknown option " + option);
        }
    }
    // Checked after the loop, so that the order of the options on the line does not matter.
    if (options.interactive && options.keysGiven) return fail("--interactive and --keys: choose one");
    if (options.interactive && options.checkPersistence)
        return fail("--interactive and --check-persistence: choose one");
    if (options.checkPersistence && options.keysGiven)
        return fail("--check-persistence takes no --keys: it checks the rows as they are after the boots");
    // Emulated time is on only when neither --interactive nor --speed is given. With --speed 2 it
    // is off and the speed is 2; with --interactive alone it is off and the speed is 1.
    if (options.interactive && !options.speedGiven) options.speed = 1;
    options.emulatedTime = !options.interactive && !options.speedGiven;
    if (options.interactive && !options.zoomGiven) options.zoom = 3;
    if (options.device.version.empty()) options.device.version = "4.20";
    options.device.platform = "SmartPhone";

    std::string samples = SamplesDirectory();
    std::string programs = ProgramDirectory();
    if (options.layout.empty()) options.layout = samples + "/home/home.xml";
    // A single --scheme replaces both samples instead of adding to them. Otherwise light comes
    // first and so is in force at the start.
    if (options.schemes.empty()) {
        options.schemes.push_back({"light", samples + "/schemes/light.xml"});
        options.schemes.push_back({"dark", samples + "/schemes/dark.xml"});
    }
    // Tests the flag and not the text, so that an empty --keys stays empty. The demo keys are also
    // filled in for --interactive and --check-persistence.
    if (!options.keysGiven) options.keys = kDemoKeys;
    if (options.module.empty()) options.module = programs + "/QTP_HomePlugin.dll";
    if (options.player.empty()) options.player = ProgramBesideThis("qtp-player");
    return options;
}

// Gives three lines: the device, the screen with its schemes, and the clock with the boots. With a
// 176x220 screen and the default schemes, the second is "screen 176x220, schemes light, dark".
std::vector<std::string> SheetHeader(const Options& options) {
    char speed[48];
    // %g keeps the text short across the allowed speeds: 0.5 stays 0.5 and 1000000 becomes 1e+06,
    // well within 48 characters.
    std::snprintf(speed, sizeof speed, "clock: %g times real time", options.speed);
    if (options.emulatedTime) std::snprintf(speed, sizeof speed, "clock: emulated time");
    std::string schemes;
    for (const SchemeChoice& scheme : options.schemes) schemes += (schemes.empty() ? "" : ", ") + scheme.name;
    std::string boots = options.boots == 1 ? "1 boot" : std::to_string(options.boots) + " boots, the keys in the last";
    return {"qtp-home: Windows CE " + options.deviceName + " " + options.device.platform,
            "screen " + std::to_string(options.device.screenWidth) + "x" + std::to_string(options.device.screenHeight) +
                ", schemes " + schemes,
            std::string(speed) + ", " + boots};
}

} // namespace home
