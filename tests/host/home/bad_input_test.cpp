// Bad input to qtp-home and to the registration tool: a message naming the
// file and line or the option, the exit status, and nothing half-written;
// where the home screen can go on (an unknown class, a missing scheme, a
// cache it cannot use), a warning and the rest of the run.
#include "home_run.h"

#include <ceplatform/registry.h>
#include <windows.h>

#include "support/child_process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace home_test;
namespace fs = std::filesystem;

// Creates the missing parent folders first, so a case can name "state/row-cache.bin" without
// making the folder itself.
void Write(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

const char kTwoRows[] =
    "<home>\n"
    "  <text>Today</text>\n"
    "  <plugin clsid=\"{00000000-1111-2222-3333-444444444444}\"/>\n"
    "  <text>Later</text>\n"
    "</home>\n";

// The start of a row cache: eight letters, then the version with its lowest byte first.
// CacheHeader(7) is 12 bytes long and ends in 7, 0, 0, 0.
std::string CacheHeader(DWORD version) {
    std::string data = "QTPHOMEC";
    for (int i = 0; i < 4; ++i) data.push_back(static_cast<char>((version >> (8 * i)) & 0xFF));
    return data;
}

// One run of qtp-home: the files it finds, the options added to the common ones, and how it must
// end.
struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files; // written into the run's directory first
    std::vector<std::string> arguments;
    int exitCode;
    std::string message; // on standard error
    // Kept apart from the exit status, because runs that end with 1 have written their frames as
    // well.
    bool runs;           // frames are written
};

// A colour scheme of the three colours given.
std::string SchemeOf(const std::vector<std::pair<std::string, std::string>>& colours) {
    std::string xml = "<colorscheme>\n  <scheme>\n";
    for (const auto& [name, value] : colours) xml += "    <color name=\"" + name + "\" value=\"" + value + "\"/>\n";
    return xml + "  </scheme>\n</colorscheme>\n";
}

// A layout of one plug-in row: its font face and the colours it names.
std::string PluginRowLayout(const std::string& attributes) {
    return "<home>\n  <text>Today</text>\n  <plugin clsid=\"{5A3E9C21-7B4D-4F18-9E62-0C1D2B3A4F50}\" " + attributes +
           ">\n    <format fgcolor=\"COLOR_HOMEHIGHLIGHTTEXT\"/>\n  </plugin>\n</home>\n";
}

TEST(HomeBadInput, EachIsNamedAndEndsAsItMust) {
    // The sample files are given by their full source paths, as each run works in a temporary
    // folder.
    const std::string light = "light=" + SourceFile("samples/schemes/light.xml");
    const std::string sample = SourceFile("samples/home/home.xml");
    // These are the colours of a complete scheme; the scheme cases spoil or drop one of them, so
    // only that one can cause the warning.
    const std::vector<std::pair<std::string, std::string>> full = {{"COLOR_HOMEBACKGROUND", "#FFFFFF"},
                                                                   {"COLOR_HOMETEXT", "#000000"},
                                                                   {"COLOR_HOMEHIGHLIGHT", "#0000A0"},
                                                                   {"COLOR_HOMEHIGHLIGHTTEXT", "#FFFFFF"}};
    // Copies the full set except for one colour, which gets the new value if there is one and is
    // left out if the value is empty. without("COLOR_HOMEHIGHLIGHT", "red") still has four
    // colours, and with "" it has three.
    auto without = [&](const std::string& name, const std::string& value) {
        std::vector<std::pair<std::string, std::string>> colours;
        for (const auto& colour : full)
            if (colour.first != name)
                colours.push_back(colour);
            else if (!value.empty())
                colours.push_back({name, value});
        return SchemeOf(colours);
    };
    // The exit statuses form groups: 2 for input refused before anything is drawn, 3 for a module
    // that cannot be loaded, 1 for a run that went through but failed with its player, and 0 where
    // a warning is enough. Items, rows and lines count from 1, so "rigth@500" is item 2. 2026 is
    // not a leap year, which makes 29 February a day that does not exist.
    const std::vector<Case> cases = {
        {"layout not XML",
         {{"layout.xml", "<home>\n  <text>Today</home>\n"}},
         {"--layout", "layout.xml"},
         2,
         "layout.xml:2: not XML",
         false},
        {"layout without rows",
         {{"layout.xml", "<home>\n  <background/>\n</home>\n"}},
         {"--layout", "layout.xml"},
         2,
         "layout.xml: the layout has no rows",
         false},
        {"a row that is not a row",
         {{"layout.xml", "<home>\n  <text>a</text>\n  <picture/>\n</home>\n"}},
         {"--layout", "layout.xml"},
         2,
         "layout.xml:3: row 2: <picture> is not a row",
         false},
        {"unknown class identifier",
         {{"layout.xml", kTwoRows}},
         {"--layout", "layout.xml"},
         0,
         "layout.xml:3: row 2: the class {00000000-1111-2222-3333-444444444444} cannot be created",
         true},
        {"missing scheme file",
         {},
         {"--scheme", "gone=gone.xml", "--layout", sample, "--keys", "scheme:gone@0"},
         0,
         "scheme gone: gone.xml: cannot be read; the rows keep the colours they have",
         true},
        {"cache from another version",
         {{"state/row-cache.bin", CacheHeader(7) + std::string(4, '\0')}},
         {"--state", "state", "--layout", sample},
         0,
         "is ignored: it is from another version (7",
         true},
        {"truncated cache",
         {{"state/row-cache.bin", CacheHeader(1) + std::string("\1\0\0\0\2\0\0\0", 8)}},
         {"--state", "state", "--layout", sample},
         0,
         "is ignored: it is truncated",
         true},
        {"bad key script",
         {},
         {"--keys", "down@0 rigth@500"},
         2,
         "--keys: item 2 \"rigth@500\": unknown key \"rigth\"",
         false},
        {"keys out of order", {}, {"--keys", "down@900 up@100"}, 2, "--keys: item 2 \"up@100\": comes before", false},
        {"unwritable output folder",
         {{"plain-file", "x"}},
         {"--out", "plain-file/frames"},
         2,
         "--out plain-file/frames: not a folder",
         false},
        {"bad screen size", {}, {"--screen", "10x10"}, 2, "--screen 10x10", false},
        {"no boot", {}, {"--boots", "0"}, 2, "--boots 0: give a whole number from 1 to 9", false},
        {"no such day", {}, {"--date", "2026-02-29T10:00"}, 2, "--date 2026-02-29T10:00: give YYYY-MM-DDTHH:MM", false},
        {"keys for a persistence check", {}, {"--check-persistence"}, 2, "--check-persistence takes no --keys", false},
        {"module that cannot be loaded",
         {},
         {"--module", "missing.dll"},
         3,
         "cannot load the module missing.dll",
         false},
        {"a player that brings no window",
         {},
         {"--player", "/bin/true", "--keys", "down@0 action@0"},
         1,
         "row 2: HandleEvent(action) looked for the player",
         true},
        {"a player that brings no window (the launch)",
         {},
         {"--player", "/bin/true", "--keys", "down@0 action@0"},
         1,
         "its launch ShellExecuteEx(open, \":QTPLAYER\") -> TRUE brought no window \"Quillon Tunes\"; the shell names "
         "map to /bin/true",
         true},
        {"a player that cannot be started",
         {{"not-a-program", "x"}},
         {"--player", "not-a-program", "--keys", "down@0 right@0"},
         1,
         "its launch failed: ShellExecuteEx(open, \":QTPLAYER\") -> FALSE, error 1155",
         true},
        {"a colour that is not #RRGGBB",
         {{"red.xml", without("COLOR_HOMEHIGHLIGHT", "red")}},
         {"--scheme", "red=red.xml", "--layout", sample},
         0,
         "red.xml): <color name=\"COLOR_HOMEHIGHLIGHT\" value=\"red\">: the value is not #RRGGBB",
         true},
        {"a scheme without a colour the rows name",
         {{"plain.xml", without("COLOR_HOMEHIGHLIGHT", "")}},
         {"--scheme", "plain=plain.xml", "--layout", sample},
         0,
         "plain.xml) has no colour COLOR_HOMEHIGHLIGHT, named by " + sample + " (the selected text row's fill); " +
             sample + ":24: row 2 (its highlight)",
         true},
        {"a border colour that no scheme has",
         {{"layout.xml", PluginRowLayout("b-border-color=\"COLOR_NOWHERE\"")}},
         {"--layout", "layout.xml"},
         0,
         "has no colour COLOR_NOWHERE, named by layout.xml:3: row 2 (its bottom border)",
         true},
        {"a font face that does not exist",
         {{"layout.xml", PluginRowLayout("font-face=\"No Such Face\"")}},
         {"--layout", "layout.xml"},
         0,
         "layout.xml:3: row 2: font-face \"No Such Face\" is not a font of this system",
         true},
        {"commands and no player at the end",
         {},
         {"--player", "/bin/true", "--keys", "down@0 action@0 left@500"},
         1,
         "error: the rows were given 2 commands for the player, and the run ends with no player",
         true},
    };
    for (const Case& c : cases) {
        // This folder is also the working directory of the run, so "layout.xml" or "state" in the
        // arguments means the files written here.
        qtp::test::TempDir dir;
        for (const auto& [name, text] : c.files) Write(dir.path() + "/" + name, text);
        // The case's own options follow these, and where one is repeated, as --keys and --out are,
        // the expected message is about the later value. The --check-persistence case brings no
        // keys of its own: the down@0 given here is what it must object to.
        std::vector<std::string> arguments = {"--scheme", light, "--keys",  "down@0",
                                              "--out",    "out", "--trace", "trace.json"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        Finished run = RunProgram(BuiltProgram("qtp-home"), arguments, dir.path());
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << "\n" << run.errors;
        // Only a part of the message is compared, so other warnings may stand beside it.
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.name << ": " << run.errors;
        // The first frame stands for them all: it must exist exactly when the case says that the
        // run gets that far.
        bool frames = fs::exists(dir.path() + "/out/frame-001.png");
        EXPECT_EQ(frames, c.runs) << c.name;
        // Only refused input, status 2, is held to leaving no output folder and no trace. For the
        // module that cannot be loaded just the missing frame is checked.
        if (!c.runs && c.exitCode == 2) {
            EXPECT_FALSE(fs::exists(dir.path() + "/out") || fs::exists(dir.path() + "/trace.json"))
                << c.name << ": nothing is written";
        }
    }
}

TEST(HomeBadInput, AnIgnoredCacheLeavesTheRowsToTheLayout) {
    qtp::test::TempDir dir;
    // The version is the accepted one, but the data stops four bytes later, so the cache is cut
    // short. The explicit length is needed because a string made from the literal alone would end
    // at its first zero byte and hold just one byte.
    Write(dir.path() + "/state/row-cache.bin", CacheHeader(1) + std::string("\1\0\0\0", 4));
    // A single boot keeps the trace to the start that met the damaged cache. A later boot could
    // load what the first one had saved, and the check for no Load call would then fail.
    Finished run =
        RunProgram(BuiltProgram("qtp-home"),
                   {"--state", "state", "--boots", "1", "--keys", "down@0", "--out", "out", "--trace", "t.json"},
                   dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    std::vector<nlohmann::json> trace = ReadTrace(dir.path() + "/t.json");
    // The two checks belong together: the plug-in row was set up from the layout once, and no
    // stream was offered to it before that or after.
    EXPECT_EQ(EventsOf(trace, "call", "InitFromLayout").size(), 1u);
    EXPECT_TRUE(EventsOf(trace, "call", "IPersistStream::Load").empty());
}

// The registration tool: the module's registration by path, and its exit
// statuses.
TEST(RegistrationTool, RegistersUnregistersAndTellsWhatFailed) {
    qtp::test::TempDir dir;
    std::string registry = dir.path() + "/registry.sqlite3";
    // The tool's runs inherit this setting, and this process uses it as well when it reopens the
    // registry at the end.
    setenv("CE_REGISTRY_PATH", registry.c_str(), 1);
    std::string module = BuiltProgram("QTP_HomePlugin.dll");
    // This file exists but has no ELF header, so it fails in the loader and not in the search for
    // the file as missing.dll does.
    Write(dir.path() + "/not-a-module.dll", std::string(4096, 'x'));
    // The steps share one registry and their order matters. Unregistering fails with 5 while
    // nothing is registered, succeeds after the first registration, and fails again once that has
    // been taken back. The last step registers once more for the check below. Status 1 is a wrong
    // command line, 3 a module that does not load, and 4 a module without the entry point.
    struct Step {
        std::vector<std::string> arguments;
        int exitCode;
        std::string message; // on standard output for 0, else on standard error; empty: silent
    } const steps[] = {
        {{}, 1, "no module given"},
        {{"/x", module}, 1, "unknown option /x"},
        {{"missing.dll"}, 3, "qtp-regsvr: cannot load the module missing.dll: no such file (error 126)"},
        {{"not-a-module.dll"}, 3, "not-a-module.dll: invalid ELF header"},
        {{BuiltProgram("libceplatform.so")},
         4,
         "qtp-regsvr: " + BuiltProgram("libceplatform.so") +
             " was loaded, but the entry point DllRegisterServer was not found"},
        {{"/u", module},
         5,
         "qtp-regsvr: DllUnregisterServer in " + module + " failed with E_FAIL (0x80004005); the registry " + registry},
        {{module},
         0,
         "qtp-regsvr: DllRegisterServer in " + module + " succeeded; it wrote into the registry " + registry + "\n"},
        {{"/u", "/s", module}, 0, ""},
        {{"/s", "/u", module}, 5, ""},
        {{"-S", module}, 0, ""},
    };
    for (const Step& step : steps) {
        Finished run = RunProgram(BuiltProgram("qtp-regsvr"), step.arguments, dir.path());
        // Both streams are joined, so a silent step must leave standard output and standard error
        // empty, even when it ends with 5.
        std::string said = run.output + run.errors;
        EXPECT_EQ(run.exitCode, step.exitCode) << said;
        if (step.message.empty()) {
            EXPECT_EQ(said, "") << "/s says nothing";
        } else {
            // Success has to be reported on standard output and failure on standard error; the
            // right text on the wrong stream fails.
            EXPECT_NE((step.exitCode == 0 ? run.output : run.errors).find(step.message), std::string::npos) << said;
        }
    }
    // The last step left the module registered, under its path.
    ASSERT_EQ(CeRegistryReopen(), ERROR_SUCCESS);
    HKEY key = NULL;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"CLSID\\{5A3E9C21-7B4D-4f18-9E62-0C1D2B3A4F50}\\InprocServer32", 0,
                            KEY_READ, &key),
              ERROR_SUCCESS);
    RegCloseKey(key);
    // The process goes back to a registry in memory, so that later tests do not use a file in the
    // temporary folder of this one. The setting has to change before the reopening, which reads
    // it.
    setenv("CE_REGISTRY_PATH", ":memory:", 1);
    CeRegistryReopen();
}

} // namespace
