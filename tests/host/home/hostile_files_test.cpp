// Every file the emulator reads, replaced by what a careless or hostile
// person can leave at its name: each run ends within its bound, stays
// within 64 MiB of a plain run's memory, is not killed by a signal, says
// which file it could not use, and writes nothing through a link.
#include "home_run.h"

#include "support/sanitizers.h"
#include "support/temp_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

namespace {

using namespace home_test;
namespace fs = std::filesystem;

const bool kSanitized = qtp::test::kAddressSanitizer || qtp::test::kThreadSanitizer;

// A hang is a run past this. A run takes a fraction of a second of work;
// the bound is far above it, so that a loaded machine (or a sanitizer's
// build, slower at everything) does not pass for a hang.
Bounds CaseBounds() {
    Bounds bounds;
    bounds.seconds = kSanitized ? 120 : 60;
    // A hard stop for a run that grows without end (the sanitizers reserve
    // address space of their own).
    bounds.addressSpace = kSanitized ? 0 : 2ull << 30;
    return bounds;
}

const long kGrowthKiB = 64 * 1024;

struct Kind {
    const char* name;
    std::function<void(const std::string& path, const std::string& victim)> make;
};

const Kind kKinds[] = {
    {"a pipe that nobody writes",
     [](const std::string& p, const std::string&) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
    {"a folder", [](const std::string& p, const std::string&) { fs::create_directory(p); }},
    {"a link to /dev/zero", [](const std::string& p, const std::string&) { fs::create_symlink("/dev/zero", p); }},
    {"a link to a file outside",
     [](const std::string& p, const std::string& victim) { fs::create_symlink(victim, p); }},
    {"a sparse file of 3 GiB",
     [](const std::string& p, const std::string&) {
         int fd = open(p.c_str(), O_WRONLY | O_CREAT, 0600);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(ftruncate(fd, 3ll << 30), 0);
         close(fd);
     }},
};

struct File {
    const char* name;
    std::string at;                     // below the run's folder
    std::vector<std::string> arguments; // besides the common ones
    int exitCode;                       // of every kind but those below
    std::map<std::string, int> otherwise;
    std::string said; // on standard error ("" : the file's path)
};

std::vector<File> Files() {
    const std::string light = "light=" + SourceFile("samples/schemes/light.xml");
    return {
        {"layout", "layout.xml", {"--layout", "layout.xml"}, 2, {}, ""},
        {"scheme",
         "scheme.xml",
         {"--scheme", light, "--scheme", "x=scheme.xml", "--keys", "down@0 scheme:x@50 action@100"},
         0,
         {},
         ""},
        {"settings cache", "state/row-cache.bin", {"--state", "state"}, 0, {}, "is ignored"},
        {"player log", "state/player.log", {"--state", "state"}, 2, {{"a sparse file of 3 GiB", 0}}, ""},
        // A large file is not a registry: the module's registration fails
        // (5), and the platform names the file.
        {"registry", "state/registry.sqlite3", {"--state", "state"}, 2, {{"a sparse file of 3 GiB", 5}}, ""},
        {"desktop entry", "state/desktop/w-00010012", {"--state", "state"}, 0, {}, "-"},
        {"desktop foreground", "state/desktop/foreground", {"--state", "state"}, 0, {}, "-"},
        // The cabinet joins this table once the emulator reads one.
    };
}

std::vector<std::string> Common() { return {"--keys", "down@0 action@100", "--out", "out"}; }

TEST(HostileFiles, EveryFileTheEmulatorReads) {
    long plainKiB = 0;
    {
        qtp::test::TempDir dir;
        Finished plain = RunProgram(BuiltProgram("qtp-home"), Common(), dir.path(), CaseBounds());
        ASSERT_EQ(plain.exitCode, 0) << plain.errors;
        plainKiB = plain.peakKiB;
    }
    for (const File& file : Files()) {
        for (const Kind& kind : kKinds) {
            SCOPED_TRACE(std::string(file.name) + " as " + kind.name);
            qtp::test::TempDir outside, dir;
            std::string victim = outside.path() + "/victim";
            WriteFile(victim, "keep");
            std::string path = dir.path() + "/" + file.at;
            fs::create_directories(fs::path(path).parent_path());
            kind.make(path, victim);
            std::vector<std::string> arguments = Common();
            // A later --keys takes the place of the common one.
            arguments.insert(arguments.end(), file.arguments.begin(), file.arguments.end());
            Finished run = RunProgram(BuiltProgram("qtp-home"), arguments, dir.path(), CaseBounds());
            EXPECT_FALSE(run.overran) << "no end within " << CaseBounds().seconds << " s";
            EXPECT_EQ(run.signal, 0);
            auto other = file.otherwise.find(kind.name);
            EXPECT_EQ(run.exitCode, other == file.otherwise.end() ? file.exitCode : other->second) << run.errors;
            EXPECT_LE(run.peakKiB, plainKiB + kGrowthKiB);
            if (file.said != "-" && run.exitCode != 0) {
                EXPECT_NE(run.errors.find(file.said.empty() ? file.at : file.said), std::string::npos) << run.errors;
            }
            std::ifstream in(victim);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "keep");
            EXPECT_EQ(fs::directory_iterator(outside.path())->path(), victim);
        }
    }
}

} // namespace
