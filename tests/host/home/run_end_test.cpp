// How a run of the emulator starts and ends: nothing made or removed before
// every input is checked, a --state folder that is its own and one run's at
// a time, every player closed and the private world removed at its end
// (also one stopped by a signal), keys and output never lost on the way.
#include "home_run.h"

#include "support/proc_file.h"
#include "support/temp_dir.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace {

using namespace home_test;
namespace fs = std::filesystem;

// The private world a run names on its "world" line.
std::string WorldOf(const std::string& output) {
    const std::string mark = "removed at the end: ";
    std::size_t at = output.find(mark);
    if (at == std::string::npos) return "";
    return output.substr(at + mark.size(), output.find('\n', at) - at - mark.size());
}

// Processes whose command line names `part` (a player logs into its world).
int ProcessesNaming(const std::string& part) {
    int found = 0;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", ec)) {
        std::optional<std::string> command = qtp::test::ReadProcFile((entry.path() / "cmdline").string());
        if (command && !part.empty() && command->find(part) != std::string::npos) ++found;
    }
    return found;
}

struct Case {
    const char* name;
    std::function<void(const std::string& dir)> prepare;
    std::vector<std::string> arguments;
    int exitCode;
    std::string message; // on standard error
    std::function<void(const std::string& dir)> check = nullptr;
};

TEST(HomeRunStart, EveryInputIsCheckedBeforeAnythingIsMadeOrRemoved) {
    const std::string sample = SourceFile("samples/home/home.xml");
    auto keptFrame = [](const std::string& dir) { WriteFile(dir + "/kept/frame-001.png", "earlier"); };
    auto frameKept = [](const std::string& dir) { EXPECT_TRUE(fs::exists(dir + "/kept/frame-001.png")); };
    const std::vector<Case> cases = {
        {"a trace that cannot be opened",
         keptFrame,
         {"--out", "kept", "--trace", "/nonexistent/t.jsonl"},
         2,
         "--trace /nonexistent/t.jsonl",
         frameKept},
        {"a bad layout with a new --state",
         nullptr,
         {"--state", "new", "--layout", "bad.xml"},
         2,
         "bad.xml",
         [](const std::string& dir) { EXPECT_FALSE(fs::exists(dir + "/new")); }},
        {"a player that is not there",
         keptFrame,
         {"--out", "kept", "--player", "/nonexistent"},
         2,
         "--player /nonexistent",
         frameKept},
        {"a --state folder that others can write",
         [](const std::string& dir) {
             fs::create_directory(dir + "/st");
             chmod((dir + "/st").c_str(), 0777);
         },
         {"--state", "st"},
         2,
         "may be written by other users"},
        {"a desktop that is a file",
         [](const std::string& dir) { WriteFile(dir + "/st/desktop", "x"); },
         {"--state", "st"},
         2,
         "st/desktop: not a folder"},
        {"a desktop that is a pipe",
         [](const std::string& dir) {
             fs::create_directory(dir + "/st");
             mkfifo((dir + "/st/desktop").c_str(), 0600);
         },
         {"--state", "st"},
         2,
         "st/desktop: not a folder"},
        {"a player log that is a folder",
         [](const std::string& dir) { fs::create_directories(dir + "/st/player.log"); },
         {"--state", "st"},
         2,
         "st/player.log: a folder"},
        {"a state folder of the system's", nullptr, {"--state", "/proc/self"}, 2, "/proc/self"},
        {"a scheme name with a comma",
         nullptr,
         {"--scheme", "a,b=" + SourceFile("samples/schemes/light.xml")},
         2,
         "no comma"},
        {"a scheme name with a line break",
         nullptr,
         {"--scheme", "a\nb=" + SourceFile("samples/schemes/light.xml")},
         2,
         "a\\x0Ab="},
        {"a control sequence in an option", nullptr, {"--layout", "\x1B[31mred"}, 2, "\\x1B[31mred"},
        {"a trace on a full disk",
         nullptr,
         {"--trace", "/dev/full"},
         2,
         "--trace /dev/full: the trace could not be written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qtp::test::TempDir dir;
        WriteFile(dir.path() + "/bad.xml", "<home>");
        if (c.prepare) c.prepare(dir.path());
        std::vector<std::string> arguments = {"--speed", "1000", "--keys", "down@0"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        Finished run = RunProgram(BuiltProgram("qtp-home"), arguments, dir.path(), Bounds{60, 0, nullptr});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.errors;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
        EXPECT_EQ(run.errors.find('\x1B'), std::string::npos) << "no raw escape reaches the terminal";
        if (c.check) c.check(dir.path());
    }
}

// Another account's link where the cache's new file was written before it
// is moved into place: the write makes a file of its own instead.
TEST(HomeRunStart, ALinkBesideTheCacheIsNotWrittenThrough) {
    qtp::test::TempDir dir, outside;
    std::string victim = outside.path() + "/victim";
    WriteFile(victim, "keep");
    fs::create_directories(dir.path() + "/st");
    fs::create_symlink(victim, dir.path() + "/st/row-cache.bin.part");
    Finished run = RunProgram(BuiltProgram("qtp-home"), {"--state", "st", "--speed", "1000", "--keys", "down@0"},
                              dir.path(), Bounds{60, 0, nullptr});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "keep");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.path() + "/st/row-cache.bin")));
}

TEST(HomeRunStart, AStateFolderOfAnotherUserIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
    qtp::test::TempDir dir;
    fs::create_directory(dir.path() + "/st");
    ASSERT_EQ(chown((dir.path() + "/st").c_str(), 65534, 65534), 0);
    Finished run =
        RunProgram(BuiltProgram("qtp-home"), {"--state", "st", "--keys", "down@0"}, dir.path(), Bounds{60, 0, nullptr});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.errors.find("belongs to another user"), std::string::npos) << run.errors;
}

TEST(HomeRunStart, ASecondRunOnOneStateFolderSaysWhoHoldsIt) {
    qtp::test::TempDir dir;
    Finished second;
    Bounds bounds{60, 0, nullptr};
    bool started = false;
    bounds.watch = [&](int pid, const std::string& output) {
        if (started || output.find("world") == std::string::npos) return;
        started = true;
        second = RunProgram(BuiltProgram("qtp-home"), {"--state", "st", "--keys", "down@0", "--out", "o2"}, dir.path(),
                            Bounds{60, 0, nullptr});
        EXPECT_NE(second.errors.find("in use by process " + std::to_string(pid)), std::string::npos) << second.errors;
        kill(pid, SIGTERM);
    };
    Finished first = RunProgram(BuiltProgram("qtp-home"),
                                {"--state", "st", "--speed", "1", "--keys", "down@0 up@60000"}, dir.path(), bounds);
    ASSERT_TRUE(started) << first.errors;
    EXPECT_EQ(second.exitCode, 2);
    EXPECT_EQ(first.exitCode, 128 + SIGTERM) << first.errors;
}

TEST(HomeRunStart, FramesOfEveryNumberAreReplaced) {
    qtp::test::TempDir dir;
    for (const char* name : {"frame-001.png", "frame-999.png", "frame-1000.png", "frame-12345.png"})
        WriteFile(dir.path() + "/out/" + std::string(name), "old");
    WriteFile(dir.path() + "/out/frame-1x00.png", "not a frame of ours");
    Finished run =
        RunProgram(BuiltProgram("qtp-home"), {"--speed", "1000", "--keys", "down@0", "--out", "out"}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    for (const char* name : {"frame-999.png", "frame-1000.png", "frame-12345.png"})
        EXPECT_FALSE(fs::exists(dir.path() + "/out/" + std::string(name))) << name;
    EXPECT_TRUE(fs::exists(dir.path() + "/out/frame-1x00.png"));
}

// More keys than a queue holds (on rows of the host's own, where a key
// paints nothing): each is taken in turn, none dropped.
TEST(HomeRunStart, EveryScriptedKeyIsPressed) {
    qtp::test::TempDir dir;
    WriteFile(dir.path() + "/text.xml", "<home><text>a</text></home>");
    std::string keys;
    for (int i = 0; i < 18000; ++i) keys += "left@0 "; // within the size of one argument
    Finished run =
        RunProgram(BuiltProgram("qtp-home"),
                   {"--layout", "text.xml", "--speed", "1000", "--keys", keys, "--out", "out", "--trace", "t.json"},
                   dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(EventsOf(ReadTrace(dir.path() + "/t.json"), "key", "nothing happens").size(), 18000u);
}

// A stop signal while the player runs: the run ends as its end does, says
// so, and leaves no player and no private world; a caller that reads the
// output to its end is not held by a player that has its pipes.
TEST(HomeRunEnd, AStopSignalClosesThePlayerAndRemovesTheWorld) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        SCOPED_TRACE(strsignal(signal));
        qtp::test::TempDir dir;
        Bounds bounds{60, 0, nullptr};
        bool sent = false;
        bounds.watch = [&](int pid, const std::string& output) {
            if (!sent && output.find("player     started") != std::string::npos) {
                sent = true;
                kill(pid, signal);
            }
        };
        Finished run = RunProgram(BuiltProgram("qtp-home"), {"--speed", "1", "--keys", "down@0 action@100 up@60000"},
                                  dir.path(), bounds);
        ASSERT_TRUE(sent) << run.errors;
        EXPECT_FALSE(run.overran);
        EXPECT_EQ(run.exitCode, 128 + signal) << run.errors;
        std::string world = WorldOf(run.output);
        ASSERT_FALSE(world.empty()) << run.output;
        EXPECT_NE(run.errors.find("closed 1 player, removed the private world " + world), std::string::npos)
            << run.errors;
        EXPECT_FALSE(fs::exists(world));
        EXPECT_EQ(ProcessesNaming(world), 0);
    }
}

// On a fast clock the player comes up after the script's end: it is closed
// all the same.
TEST(HomeRunEnd, APlayerThatComesUpLateIsClosed) {
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        qtp::test::TempDir dir;
        Finished run =
            RunProgram(BuiltProgram("qtp-home"), {"--speed", "1000000", "--keys", "down@0 action@100 right@400"},
                       dir.path(), Bounds{60, 0, nullptr});
        EXPECT_FALSE(run.overran);
        // (A repaint that the clock outran may be reported: status 1.)
        EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1) << run.exitCode << run.errors;
        std::string world = WorldOf(run.output);
        ASSERT_FALSE(world.empty());
        EXPECT_FALSE(fs::exists(world));
        EXPECT_EQ(ProcessesNaming(world), 0);
    }
}

} // namespace
