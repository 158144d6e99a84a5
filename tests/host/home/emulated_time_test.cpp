// qtp-home on emulated time: a script gives the same frames and trace on
// every run, and a repaint that a row owes and that never comes ends the run
// with an error that names the row and the key.
#include "home_run.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

namespace {

using namespace home_test;
using nlohmann::json;

// The trace without what differs between runs by nature: wall times and the
// private world's random folder name.
std::string Comparable(const std::string& path) {
    std::string text = ReadFile(path);
    text = std::regex_replace(text, std::regex("\"(took_)?wall_ms\":[0-9]+"), "");
    return std::regex_replace(text, std::regex("qtp-home-[A-Za-z0-9]+"), "qtp-home-X");
}

TEST(EmulatedRun, TheSameScriptGivesTheSameFramesAndTrace) {
    qtp::test::TempDir dir;
    std::vector<std::string> frames[2];
    std::string traces[2];
    // Both runs write to the same places, moved aside after each.
    const std::string out = dir.path() + "/out", traceFile = dir.path() + "/trace.json";
    for (int run = 0; run < 2; ++run) {
        Finished done = RunProgram(BuiltProgram("qtp-home"),
                                   {"--date", "2026-03-14T09:26", "--out", out, "--trace", traceFile}, dir.path());
        ASSERT_EQ(done.exitCode, 0) << done.errors;
        for (int i = 1;; ++i) {
            std::string frame = out + "/frame-" + (i < 10 ? "00" : "0") + std::to_string(i) + ".png";
            if (!std::filesystem::exists(frame)) break;
            frames[run].push_back(ReadFile(frame));
        }
        traces[run] = Comparable(traceFile);
        std::filesystem::rename(out, dir.path() + "/run" + std::to_string(run));
        std::filesystem::rename(traceFile, dir.path() + "/run" + std::to_string(run) + ".json");
    }
    EXPECT_GE(frames[0].size(), 10u);
    EXPECT_TRUE(frames[0] == frames[1]) << "frames differ between two runs of the demo";
    EXPECT_EQ(traces[0], traces[1]);
    // The reset of the first command comes exactly two emulated seconds
    // after the repaint that the command asked for.
    std::vector<json> trace = ReadTrace(dir.path() + "/run0.json");
    std::vector<json> invalidations = EventsOf(trace, "invalidate");
    ASSERT_GE(invalidations.size(), 2u);
    EXPECT_EQ(invalidations[1]["t"].get<int>() - invalidations[0]["t"].get<int>(), 2000);
}

TEST(EmulatedRun, ARepaintThatNeverComesIsAnErrorNamingTheRowAndTheKey) {
    qtp::test::TempDir dir;
    std::string layout = dir.path() + "/silent.xml";
    std::ofstream(layout) << "<home><background><format/></background>"
                             "<plugin clsid=\"{3C1F7E42-9A0B-4D6E-8B21-5F4A3C2D1E06}\"/></home>";
    Finished done = RunProgram(BuiltProgram("qtp-home"),
                               {"--module", SILENT_ROW, "--layout", layout, "--boots", "1", "--keys",
                                "action@100 left@300", "--out", "out", "--trace", "trace.json"},
                               dir.path());
    EXPECT_EQ(done.exitCode, 1) << done.errors;
    EXPECT_NE(done.errors.find("row 1 owes the repaint that resets its indicator after action at 100 ms"),
              std::string::npos)
        << done.errors;
    EXPECT_NE(done.errors.find("after left at 300 ms"), std::string::npos) << done.errors;
    EXPECT_EQ(EventsOf(ReadTrace(dir.path() + "/trace.json"), "error", "owes the repaint").size(), 2u);
}

} // namespace

namespace {

// --speed keeps a run on the scaled real clock (a script without commands,
// so that nothing in it waits on real time).
TEST(EmulatedRun, SpeedRunsOnTheScaledRealClock) {
    qtp::test::TempDir dir;
    Finished done =
        RunProgram(BuiltProgram("qtp-home"),
                   {"--speed", "50", "--boots", "1", "--keys", "down@0", "--out", "out", "--trace", "trace.json"},
                   dir.path());
    ASSERT_EQ(done.exitCode, 0) << done.errors;
    std::vector<json> device = EventsOf(ReadTrace(dir.path() + "/trace.json"), "device");
    ASSERT_EQ(device.size(), 1u);
    EXPECT_NE(device[0]["text"].get<std::string>().find("clock at 50 times real time"), std::string::npos);
}

} // namespace
