// qtp-home run as a process with a key script: its frames against the
// module's own painting of the row, and its trace against the keys and
// the player.
#include "home_run.h"

#include "contract/class_id.h"
#include "contract/host_contract.h"
#include "host/home/layout.h"
#include "host/home/phone_frame.h"
#include "host/home/scheme_colors.h"
#include "host/home/surface.h"
#include "support/exported.h"
#include "support/player_window.h"
#include "support/scheme_files.h"
#include "support/temp_dir.h"
#include "support/test_clock.h"

#include <ceplatform/gdi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>

namespace {

using namespace home_test;
using nlohmann::json;
namespace fs = std::filesystem;

const int kWidth = 176, kHeight = 220;
// The sample layout's plug-in row: the second row, 20 pixels high, below
// the phone's status bar.
RECT PluginRow(int width, int height) {
    LONG top = home::PhoneFrame(width, height).rows().top + 20;
    return {0, top, width, top + 20};
}
const RECT kPluginRow = PluginRow(kWidth, kHeight);

std::string SampleLayout() { return SourceFile("samples/home/home.xml"); }
std::string Scheme(const std::string& name) { return SourceFile("samples/schemes/" + name + ".xml"); }

std::vector<std::string> SampleArguments(const std::string& keys, const std::string& out) {
    return {"--layout", SampleLayout(),
            "--scheme", "light=" + Scheme("light"),
            "--scheme", "dark=" + Scheme("dark"),
            "--keys",   keys,
            "--out",    out,
            "--trace",  out + "/trace.json"};
}

DWORD Rgb(COLORREF colour) { return GetRValue(colour) << 16 | GetGValue(colour) << 8 | GetBValue(colour); }

// How many pixels of the plug-in row differ between a frame and a picture
// that the module painted in this process.
int DifferingPixels(const Picture& frame, const home::Surface& painted) {
    int differing = 0;
    for (int y = kPluginRow.top; y < kPluginRow.bottom; ++y)
        for (int x = kPluginRow.left; x < kPluginRow.right; ++x)
            if (frame.At(x, y) != (painted.pixels()[y * kWidth + x] & 0xFFFFFF)) ++differing;
    return differing;
}

// The glyph beside the row's label: none, or the one of a command.
enum class Glyph { None, PlayPause, Next, Previous };

// The built module's row, taken from its class object and configured from
// the sample layout as the emulator configures it, painted on the scheme's
// background.
class ModuleRow : public qtp::test::SchemeFiles {
protected:
    void SetUp() override {
        SchemeFiles::SetUp();
        CoInitialize(nullptr);
        UseScheme("light");
        std::string error;
        ASSERT_TRUE(layout_.Load(SampleLayout(), &error)) << error;
        module_ = LoadLibraryW(qtp::test::Wide(BuiltProgram("QTP_HomePlugin.dll")).c_str());
        ASSERT_NE(module_, nullptr);
        row_ = NewRow();
        ASSERT_NE(row_, nullptr);
        row_->InitFromLayout(2, layout_.root(), layout_.rows()[1].node);
        restored_ = Restored(row_);
        ASSERT_NE(restored_, nullptr);
    }
    void TearDown() override {
        if (restored_) restored_->Release();
        if (row_) row_->Release();
        CoUninitialize();
        if (module_) FreeLibrary(module_);
    }

    void UseScheme(const std::string& name) {
        NameFile(u"ColorScheme", Scheme(name));
        std::string error;
        ASSERT_TRUE(colours_.Load(Scheme(name), &error)) << error;
    }

    IRowPlugin* NewRow() {
        using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
        auto getClassObject = qtp::test::Exported<GetClassObject>(module_, "DllGetClassObject");
        IClassFactory* factory = nullptr;
        if (!getClassObject ||
            getClassObject(CLSID_PlayerRowPlugin, IID_IClassFactory, reinterpret_cast<void**>(&factory)) != S_OK)
            return nullptr;
        IRowPlugin* row = nullptr;
        factory->CreateInstance(nullptr, IID_IRowPlugin, reinterpret_cast<void**>(&row));
        factory->Release();
        return row;
    }

    // A glyph comes from its command, given to a player window of this
    // process on emulated time; the paint is done before the command's
    // reset, which the wait afterwards lets through.
    std::unique_ptr<home::Surface> Paint(IRowPlugin* row, bool selected, Glyph glyph) {
        std::unique_ptr<home::Surface> surface(new home::Surface(kWidth, kHeight));
        RECT whole = {0, 0, kWidth, kHeight};
        surface->Fill(whole, colours_.Get("COLOR_HOMEBACKGROUND", 0));
        qtp::test::TestClock clock;
        std::unique_ptr<qtp::test::PlayerWindow> player;
        if (glyph != Glyph::None) {
            player.reset(new qtp::test::PlayerWindow);
            HostEvent command = {};
            command.Kind = glyph == Glyph::PlayPause ? HostEventAction : HostEventKey;
            command.KeyCode = glyph == Glyph::Next ? HostKeyRight : HostKeyLeft;
            row->HandleEvent(&command);
        }
        HostEvent event = {};
        event.Kind = HostEventPaint;
        event.Dc = surface->dc();
        event.Selected = selected;
        event.Bounds = kPluginRow;
        row->HandleEvent(&event);
        if (glyph != Glyph::None) Sleep(2500);
        return surface;
    }

    // The row saved and loaded into a second object, as a later boot
    // restores it from the settings cache.
    IRowPlugin* Restored(IRowPlugin* row) {
        IPersistStream* saved = nullptr;
        if (row->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&saved)) != S_OK) return nullptr;
        IStream* stream = nullptr;
        if (CreateStreamOnHGlobal(NULL, TRUE, &stream) == S_OK) saved->Save(stream, TRUE);
        saved->Release();
        if (!stream) return nullptr;
        LARGE_INTEGER zero = {};
        stream->Seek(zero, STREAM_SEEK_SET, nullptr);
        IRowPlugin* restored = NewRow();
        IPersistStream* loaded = nullptr;
        if (restored && restored->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&loaded)) == S_OK) {
            loaded->Load(stream);
            loaded->Release();
        }
        stream->Release();
        return restored;
    }

    home::Layout layout_;
    home::SchemeColors colours_;
    HMODULE module_ = NULL;
    IRowPlugin* row_ = nullptr;      // made from the layout
    IRowPlugin* restored_ = nullptr; // and restored
};

// One scripted run shared by the tests of this suite: each glyph after its
// key and gone again, then a scheme change.
class ScriptedRun : public ModuleRow {
protected:
    static void SetUpTestSuite() {
        dir_ = new qtp::test::TempDir;
        // A command's reset comes two emulated seconds after its call ends;
        // the next key a second after that leaves room for a slow launch of
        // the player on a loaded machine.
        run_ =
            new Finished(RunProgram(BuiltProgram("qtp-home"),
                                    SampleArguments("down@0 action@100 right@3600 left@6600 scheme:dark@9600", "out"),
                                    dir_->path()));
        trace_ = new std::vector<json>(ReadTrace(dir_->path() + "/out/trace.json"));
    }
    static void TearDownTestSuite() {
        delete trace_;
        delete run_;
        delete dir_;
    }
    static std::string Frame(int number) {
        char name[32];
        std::snprintf(name, sizeof name, "/out/frame-%03d.png", number);
        return dir_->path() + name;
    }

    static qtp::test::TempDir* dir_;
    static Finished* run_;
    static std::vector<json>* trace_;
};

qtp::test::TempDir* ScriptedRun::dir_ = nullptr;
Finished* ScriptedRun::run_ = nullptr;
std::vector<json>* ScriptedRun::trace_ = nullptr;

TEST_F(ScriptedRun, FramesShowTheRowAsTheModulePaintsIt) {
    ASSERT_EQ(run_->exitCode, 0) << run_->errors << run_->output;
    std::vector<std::string> causes;
    for (const json& frame : EventsOf(*trace_, "frame")) causes.push_back(frame["cause"]);
    ASSERT_EQ(causes, (std::vector<std::string>{"start", "start", "down", "action", "reset", "right", "reset", "left",
                                                "reset", "scheme:dark"}));
    EXPECT_TRUE(fs::exists(dir_->path() + "/out/contact-sheet.png"));

    // Boot 1 shows the row as the layout makes it, boot 2 as restored from
    // the settings that boot 1 saved, with its icon and font.
    struct Expected {
        int frame;
        bool restored;
        bool selected;
        Glyph glyph;
    } const expected[] = {
        {1, false, false, Glyph::None},    {2, true, false, Glyph::None},    {3, true, true, Glyph::None},
        {4, true, true, Glyph::PlayPause}, {5, true, true, Glyph::None},     {6, true, true, Glyph::Next},
        {7, true, true, Glyph::None},      {8, true, true, Glyph::Previous}, {9, true, true, Glyph::None},
    };
    for (const Expected& e : expected) {
        Picture frame(Frame(e.frame));
        ASSERT_TRUE(frame.ok()) << Frame(e.frame);
        EXPECT_EQ(DifferingPixels(frame, *Paint(e.restored ? restored_ : row_, e.selected, e.glyph)), 0)
            << "frame " << e.frame;
    }
    EXPECT_GT(DifferingPixels(Picture(Frame(1)), *Paint(restored_, false, Glyph::None)), 0) << "no icon before Load";
    // Every frame has the phone's status bar above the rows and its soft
    // keys below them.
    home::PhoneFrame phone(kWidth, kHeight);
    for (int number = 1; number <= 10; ++number) {
        Picture frame(Frame(number));
        EXPECT_EQ(frame.At(0, phone.statusBar().top), Rgb(home::kPhoneBar)) << "frame " << number;
        EXPECT_EQ(frame.At(kWidth / 2, phone.softKeys().bottom - 1), Rgb(home::kPhoneBar)) << "frame " << number;
        EXPECT_NE(frame.At(0, phone.rows().top), Rgb(home::kPhoneBar)) << "frame " << number;
    }
    // The glyph shows after its key and is gone with the reset.
    EXPECT_GT(DifferingPixels(Picture(Frame(6)), *Paint(restored_, true, Glyph::None)), 0);

    // The highlight: the scheme's colour across the selected row only.
    const int x = kWidth - 4, y = (kPluginRow.top + kPluginRow.bottom) / 2;
    EXPECT_EQ(Picture(Frame(2)).At(x, y), Rgb(colours_.Get("COLOR_HOMEBACKGROUND", 0)));
    EXPECT_EQ(Picture(Frame(3)).At(x, y), Rgb(colours_.Get("COLOR_HOMEHIGHLIGHT", 0)));

    // After the scheme change the row has the dark scheme's colours but
    // keeps the light one's highlight, and the trace says so.
    COLORREF lightHighlight = colours_.Get("COLOR_HOMEHIGHLIGHT", 0);
    UseScheme("dark");
    HostEvent changed = {};
    changed.Kind = HostEventSchemeChanged;
    restored_->HandleEvent(&changed);
    EXPECT_EQ(DifferingPixels(Picture(Frame(10)), *Paint(restored_, true, Glyph::None)), 0);
    EXPECT_EQ(Picture(Frame(10)).At(x, y), Rgb(lightHighlight));
    std::vector<json> kept = EventsOf(*trace_, "scheme", "keeps");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0]["row"], 2);
    EXPECT_EQ(kept[0]["name"], "COLOR_HOMEHIGHLIGHT");
    EXPECT_EQ(kept[0]["colour"], "#1F5FBF");
    EXPECT_EQ(kept[0]["from"], "light");
}

// The default run boots the phone twice: the row made from the layout and
// saved, then restored; the keys go to the second boot.
TEST_F(ScriptedRun, TheSecondBootRestoresWhatTheFirstSaved) {
    ASSERT_EQ(run_->exitCode, 0) << run_->errors;
    std::vector<std::string> steps;
    for (const json& event : *trace_) {
        if (event["kind"] == "boot") steps.push_back("boot " + event["text"].get<std::string>().substr(5, 1));
        if (event["kind"] == "call" && event["call"] != "GetRowHeight" && event["call"] != "GetSelectable" &&
            event["call"] != "SetSite" && event["call"] != "HandleEvent")
            steps.push_back(event["call"]);
        if (event["kind"] == "key" && steps.back() != "key") steps.push_back("key");
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"boot 1", "CoCreateInstance", "InitFromLayout", "IPersistStream::Save",
                                               "Release", "boot 1", "boot 2", "CoCreateInstance", "InitFromLayout",
                                               "IPersistStream::Load", "key", "IPersistStream::Save", "Release"}));
    std::vector<json> frames = EventsOf(*trace_, "frame");
    EXPECT_EQ(frames[0]["boot"], 1);
    EXPECT_EQ(frames[1]["boot"], 2);
}

TEST_F(ScriptedRun, TraceFollowsTheKeysAndThePlayer) {
    ASSERT_EQ(run_->exitCode, 0) << run_->errors;
    for (const json& event : *trace_)
        if (event.contains("result") && event["kind"] != "register") {
            EXPECT_EQ(event["result"], "S_OK") << event["text"];
        }

    struct Command {
        const char* event;
        const char* player;
        const char* track;
        const char* state;
    } const commands[] = {
        {"action", "playpause", "1/5", "playing"},
        {"key VK_RIGHT", "next", "2/5", "playing"},
        {"key VK_LEFT", "previous", "1/5", "playing"},
    };
    EXPECT_EQ(EventsOf(*trace_, "invalidate").size(), 6u) << "two for each command";
    for (const Command& c : commands) {
        std::vector<json> calls;
        for (const json& call : EventsOf(*trace_, "call", "HandleEvent(" + std::string(c.event) + ")"))
            calls.push_back(call);
        ASSERT_EQ(calls.size(), 1u) << c.event;
        const json& call = calls[0];
        EXPECT_EQ(call["foreground"], "home screen") << c.event << ": the home screen keeps the foreground";
        // One repaint request on the host thread during the call, one from a
        // reset thread exactly two emulated seconds after it, before the
        // next command.
        long t = call["t"];
        int onHost = 0, fromReset = 0;
        bool after = false;
        for (const json& event : *trace_) {
            if (event == call) after = true;
            if (!after || event["kind"] != "invalidate") continue;
            if (event["thread"] == "host" && fromReset == 0) ++onHost;
            if (event["thread"] == "other") {
                EXPECT_EQ(event["t"].get<long>(), t + 2000) << c.event;
                ++fromReset;
                break;
            }
        }
        EXPECT_EQ(onHost, 1) << c.event;
        EXPECT_EQ(fromReset, 1) << c.event;
        std::vector<json> received = EventsOf(*trace_, "player", std::string(c.player) + " ");
        ASSERT_EQ(received.size(), 1u) << c.player;
        EXPECT_EQ(received[0]["track"], c.track);
        EXPECT_EQ(received[0]["state"], c.state);
        EXPECT_GE(received[0]["t"].get<long>(), t - call["took_ms"].get<long>()) << "the player obeys after the key";
    }
    // A frame carries the time of the key it shows, as the trace gives it.
    std::vector<json> keys = EventsOf(*trace_, "key");
    for (const json& key : keys) {
        for (const json& frame : EventsOf(*trace_, "frame")) {
            if (frame["t"].get<long>() < key["t"].get<long>() || frame["cause"] != key["key"]) continue;
            EXPECT_EQ(frame["at"], key["t"]) << key["text"];
            break;
        }
    }
    std::vector<std::string> order;
    for (const json& line : EventsOf(*trace_, "player")) order.push_back(line["event"]);
    EXPECT_EQ(order, (std::vector<std::string>{"started", "playpause", "next", "previous", "menuloop-end", "repeat",
                                               "closing"}));
    EXPECT_NE(run_->output.find("contact sheet: out/contact-sheet.png"), std::string::npos) << run_->output;
}

// The module's own calls to the system, in the order it makes them, with
// their answers: the launch and the wait for the player's window on the
// first command, then one look and the command's messages for each.
TEST_F(ScriptedRun, TraceShowsTheModulesCallsToThePlayer) {
    ASSERT_EQ(run_->exitCode, 0) << run_->errors;
    const std::string player = "\"Quillon Tunes\"";
    const std::vector<std::string> expected = {
        "ShellExecuteEx(open, \":QTPLAYER\") -> TRUE",   "FindWindowW(NULL, " + player + ") -> 0x",
        ", WM_COMMAND 40029 play/pause, 0) -> TRUE",     ", WM_COMMAND 40031 next track, 0) -> TRUE",
        ", WM_COMMAND 40032 previous track, 0) -> 0",    ", WM_EXITMENULOOP 1, 0) -> 0",
        ", WM_COMMAND 40032 previous track, 0) -> TRUE",
    };
    std::size_t next = 0;
    int launches = 0;
    for (const json& event : EventsOf(*trace_, "outgoing")) {
        std::string text = event["text"];
        EXPECT_EQ(event["module"], "QTP_HomePlugin.dll") << text;
        if (text.find("ShellExecuteEx") == 0) ++launches;
        if (next < expected.size() && text.find(expected[next]) != std::string::npos) ++next;
        if (text.find("Message") != std::string::npos) {
            EXPECT_NE(text.find(player), std::string::npos) << "every message goes to the player: " << text;
        }
    }
    EXPECT_EQ(next, expected.size()) << "not seen in order: " << (next < expected.size() ? expected[next] : "");
    EXPECT_EQ(launches, 1);
}

// Two runs on one --state: the second restores the row from the settings
// that the first saved, and the restored row has its font and icon.
class StateAcrossRuns : public ModuleRow {};

TEST_F(StateAcrossRuns, TheSecondRunRestoresTheRowFromTheCache) {
    qtp::test::TempDir dir;
    std::vector<std::string> first = SampleArguments("down@0", "first");
    first.insert(first.end(), {"--state", "state", "--boots", "1"});
    std::vector<std::string> second = SampleArguments("down@0 right@0", "second");
    second.insert(second.end(), {"--state", "state", "--boots", "1"});
    Finished one = RunProgram(BuiltProgram("qtp-home"), first, dir.path());
    Finished two = RunProgram(BuiltProgram("qtp-home"), second, dir.path());
    ASSERT_EQ(one.exitCode, 0) << one.errors;
    ASSERT_EQ(two.exitCode, 0) << two.errors;
    std::vector<json> before = ReadTrace(dir.path() + "/first/trace.json");
    std::vector<json> after = ReadTrace(dir.path() + "/second/trace.json");
    EXPECT_EQ(EventsOf(before, "call", "InitFromLayout").size(), 1u);
    EXPECT_EQ(EventsOf(before, "call", "IPersistStream::Save").size(), 1u);
    // The row is handed its layout nodes (and with them its handle) first,
    // then restored from the cache.
    std::vector<std::string> calls;
    for (const json& call : EventsOf(after, "call")) calls.push_back(call["call"]);
    auto init = std::find(calls.begin(), calls.end(), "InitFromLayout");
    ASSERT_NE(init, calls.end());
    EXPECT_EQ(*(init + 1), "IPersistStream::Load");
    EXPECT_EQ(EventsOf(after, "call", "IPersistStream::Load(532 bytes from the cache)").size(), 1u);
    for (const json& repaint : EventsOf(after, "invalidate")) EXPECT_EQ(repaint["handle"], 2);

    Picture secondFrame(dir.path() + "/second/frame-002.png");
    EXPECT_EQ(DifferingPixels(secondFrame, *Paint(restored_, true, Glyph::None)), 0);
    EXPECT_GT(DifferingPixels(secondFrame, *Paint(row_, true, Glyph::None)), 0)
        << "the icon and font came with the cache";

    // A careful host's check: a restored copy paints as the restored row
    // does, after two boots of a fresh phone too; a row fresh from the
    // layout (no font, no icon) does not, which the check explains.
    Finished same =
        RunProgram(BuiltProgram("qtp-home"), {"--state", "state", "--check-persistence", "--out", "check"}, dir.path());
    EXPECT_EQ(same.exitCode, 0) << same.output;
    Finished booted =
        RunProgram(BuiltProgram("qtp-home"), {"--fresh", "--check-persistence", "--out", "booted"}, dir.path());
    EXPECT_EQ(booted.exitCode, 0) << booted.output;
    Finished differs = RunProgram(BuiltProgram("qtp-home"),
                                  {"--fresh", "--boots", "1", "--check-persistence", "--out", "fresh"}, dir.path());
    EXPECT_EQ(differs.exitCode, 1) << differs.output;
    EXPECT_NE(differs.output.find(
                  "pixels differently (a row made from the layout has no font or icon until it is restored)"),
              std::string::npos)
        << differs.output;
    for (const char* state : {"unselected", "selected"}) {
        std::string stem = dir.path() + "/fresh/persistence-row2-" + state;
        Picture row(stem + "-row.png"), restored(stem + "-restored.png"), difference(stem + "-difference.png");
        ASSERT_TRUE(row.ok() && restored.ok() && difference.ok()) << stem;
        int red = 0, differing = 0;
        for (int y = 0; y < row.height(); ++y)
            for (int x = 0; x < row.width(); ++x) {
                differing += row.At(x, y) != restored.At(x, y);
                red += difference.At(x, y) == 0xFF0000;
            }
        EXPECT_GT(differing, 0) << state;
        EXPECT_EQ(red, differing) << state << ": the difference marks every differing pixel";
    }
}

} // namespace

namespace {

// A version 3 smartphone: the row launches the player by the other shell
// name, which the emulator maps as well.
TEST(HomeDevice, AVersionThreePhoneLaunchesThePlayerToo) {
    qtp::test::TempDir dir;
    std::vector<std::string> arguments = SampleArguments("down@0 action@0", "out");
    arguments.insert(arguments.end(), {"--device", "3.0", "--screen", "240x320"});
    Finished run = RunProgram(BuiltProgram("qtp-home"), arguments, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    std::vector<json> trace = ReadTrace(dir.path() + "/out/trace.json");
    std::vector<json> device = EventsOf(trace, "device");
    ASSERT_EQ(device.size(), 1u);
    EXPECT_EQ(device[0]["version"], "3.0");
    EXPECT_EQ(device[0]["width"], 240);
    EXPECT_EQ(EventsOf(trace, "player", "playpause track=1/5 state=playing").size(), 1u);
    EXPECT_EQ(EventsOf(trace, "outgoing", "ShellExecuteEx(open, \":QTPLAYER3\") -> TRUE").size(), 1u);
    Picture frame(dir.path() + "/out/frame-001.png");
    ASSERT_TRUE(frame.ok());
    EXPECT_EQ(frame.width(), 240);
    EXPECT_EQ(frame.height(), 320) << "the whole phone screen, its bars with it";
    RECT row = PluginRow(240, 320);
    std::string bounds = "0," + std::to_string(row.top) + "-240," + std::to_string(row.bottom);
    EXPECT_EQ(EventsOf(trace, "paint", bounds).size(), EventsOf(trace, "frame").size())
        << "the row spans the emulated screen below the status bar";
}

} // namespace

namespace {

// The README's first command: no options at all.
TEST(HomeDemo, RunsOnTheSamplesAndNamesItsPictures) {
    qtp::test::TempDir dir;
    Finished run = RunProgram(BuiltProgram("qtp-home"), {}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_NE(run.output.find("contact sheet: qtp-home-output/contact-sheet.png"), std::string::npos) << run.output;
    EXPECT_TRUE(Picture(dir.path() + "/qtp-home-output/contact-sheet.png").ok());
    for (const char* seen :
         {"HandleEvent(action) on row 2 -> S_OK", "HandleEvent(key VK_RIGHT) on row 2 -> S_OK",
          "HandleEvent(key VK_LEFT) on row 2 -> S_OK", "HandleEvent(scheme changed) on row 2 -> S_OK",
          "player     playpause track=1/5 state=playing", "player     next track=2/5", "player     previous track=1/5",
          "not the host's"})
        EXPECT_NE(run.output.find(seen), std::string::npos) << seen;
    int frames = 0;
    for (const auto& entry : fs::directory_iterator(dir.path() + "/qtp-home-output"))
        frames += entry.path().filename().string().rfind("frame-", 0) == 0;
    EXPECT_EQ(frames, 12) << "boot 1, boot 2, down, three commands and their resets, the scheme, up, down";
}

} // namespace

namespace {

// A home-screen file as the scheme: the emulator names it by "Scheme" (and
// leaves "ColorScheme" without text), and the row takes its colours from it.
TEST(HomeScheme, AHomeScreenFileIsNamedByScheme) {
    qtp::test::TempDir dir;
    Finished run =
        RunProgram(BuiltProgram("qtp-home"),
                   {"--scheme", "home=" + SampleLayout(), "--keys", "down@0", "--out", "out", "--trace", "trace.json"},
                   dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    std::vector<json> trace = ReadTrace(dir.path() + "/trace.json");
    std::vector<json> scheme = EventsOf(trace, "scheme");
    ASSERT_EQ(scheme.size(), 2u) << "one for each boot";
    for (const json& named : scheme) EXPECT_EQ(named["value"], "Scheme");
    // The row's highlight is the home-screen file's COLOR_HOMEHIGHLIGHT.
    EXPECT_EQ(Picture(dir.path() + "/out/frame-003.png").At(kWidth - 4, kPluginRow.top + 10), 0x2BB3A3u);
}

} // namespace

namespace {

// The frames of a run, by name, each file's bytes.
std::map<std::string, std::string> FramesOf(const std::string& dir) {
    std::map<std::string, std::string> frames;
    for (const auto& item : fs::directory_iterator(dir))
        if (item.path().filename().string().rfind("frame-", 0) == 0)
            frames[item.path().filename().string()] = ReadFile(item.path().string());
    return frames;
}

} // namespace

// Moves of the selection over text and plug-in rows, and the plug-in row's
// own repaints (a command's on the host thread, its reset's from another
// thread): each frame repaints only the rows that changed, and is the same,
// byte for byte, as a run that repaints every row for every frame. Both
// runs start their phone's clock at one time of day: the status bar shows
// it, and the two runs may start in different minutes.
TEST(HomeRepaint, ChangedRowsGiveTheFramesOfWholeRepaints) {
    qtp::test::TempDir dir;
    const std::string keys = "down@0 down@100 up@200 action@300 down@3300 up@3400 right@3500 up@6500 down@6600";
    auto arguments = [&](const std::string& out) {
        std::vector<std::string> all = SampleArguments(keys, out);
        all.insert(all.end(), {"--date", "2026-12-22T09:41"});
        return all;
    };
    Finished changed = RunProgram(BuiltProgram("qtp-home"), arguments("changed"), dir.path());
    setenv("QTP_HOME_REPAINT", "full", 1);
    Finished whole = RunProgram(BuiltProgram("qtp-home"), arguments("whole"), dir.path());
    unsetenv("QTP_HOME_REPAINT");
    ASSERT_EQ(changed.exitCode, 0) << changed.errors;
    ASSERT_EQ(whole.exitCode, 0) << whole.errors;
    std::map<std::string, std::string> a = FramesOf(dir.path() + "/changed"), b = FramesOf(dir.path() + "/whole");
    EXPECT_GT(a.size(), 12u);
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [name, bytes] : a) EXPECT_TRUE(bytes == b[name]) << name << " differs";
}
