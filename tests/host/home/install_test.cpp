// qtp-home --install: a CE installation cabinet installed into the world
// (files into its device folders, values into its registry, its layout
// used), then the run as usual; a damaged or foreign cabinet is refused
// with exit status 2 and nothing installed.
#include "home_run.h"

#include "host/cabinet/package.h"

#include <ceplatform/registry.h>
#include <windows.h>

#include "support/child_process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

using namespace home_test;
namespace fs = std::filesystem;

// Registry strings ask for the closing zero byte. File contents go without it, because the test
// compares the installed file with the source text exactly.
std::vector<uint8_t> Bytes(const std::string& text, bool terminated) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    if (terminated) bytes.push_back(0);
    return bytes;
}

// A package as the CE build makes it: the DLL into \Windows, the sample
// layout into the home layouts, the class's keys, and two values of its own.
cabinet::Package ModulePackage() {
    // This package has to be acceptable as it stands, since each refusal case spoils one thing in
    // it. Those cases reach in by index (files[0], files[1], registry[0]), so the order of the
    // entries matters.
    cabinet::Package package;
    package.appName = "Quillon Tunes row";
    package.provider = "Quillon Tunes";
    package.minMajor = 4;
    package.minMinor = 20;
    package.files.push_back({"\\Windows", "QTP_HomePlugin.dll", Bytes("MZ not run on Linux", false), 0});
    package.files.push_back({"\\Application Data\\Home", "QuillonTunes.home.xml",
                             Bytes(ReadFile(SourceFile("samples/home/home.xml")), false), 0});
    // The InprocServer32 value names the path at which the first file is installed, so the two
    // change together. The DWORD is given as little-endian bytes: {1, 0, 0, 0} is the 1 that the
    // install test reads back.
    const std::string clsid = "CLSID\\{5A3E9C21-7B4D-4f18-9E62-0C1D2B3A4F50}";
    package.registry.push_back(
        {cabinet::kRootClassesRoot, clsid, "", cabinet::kValueString, Bytes("QTP_Plugin", true)});
    package.registry.push_back({cabinet::kRootClassesRoot, clsid + "\\InprocServer32", "", cabinet::kValueString,
                                Bytes("\\Windows\\QTP_HomePlugin.dll", true)});
    package.registry.push_back(
        {cabinet::kRootCurrentUser, "Software\\Quillon", "Installed", cabinet::kValueDword, {1, 0, 0, 0}});
    package.registry.push_back({cabinet::kRootCurrentUser, "Software\\Quillon", "Folder", cabinet::kValueString,
                                Bytes("%CE2%\\Quillon", true), true});
    return package;
}

// `damage` works on the finished bytes, for faults that a Package cannot express. The function
// returns void because ASSERT_TRUE needs that.
void WriteCabinet(const std::string& path, const cabinet::Package& package,
                  const std::function<void(std::vector<uint8_t>&)>& damage = nullptr) {
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(cabinet::WritePackage(package, bytes, error)) << error;
    if (damage) damage(bytes);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The paths are relative, so they resolve against the working directory given to RunProgram, and
// the state, pictures and trace of a run stay in its own temporary folder.
std::vector<std::string> Arguments(const std::string& cabinet) {
    return {"--install",         cabinet, "--state", "state",   "--boots",   "1", "--keys",
            "down@0 action@100", "--out", "out",     "--trace", "trace.json"};
}

// Follows one cabinet all the way through: the files on disk, the events in the trace, a rendered
// frame, and last the registry that the run left behind.
TEST(HomeInstall, InstallsTheCabinetAndRunsItsLayout) {
    qtp::test::TempDir dir;
    WriteCabinet(dir.path() + "/row.cab", ModulePackage());
    Finished run = RunProgram(BuiltProgram("qtp-home"), Arguments("row.cab"), dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string device = dir.path() + "/state/device";
    // A device path maps to a path below state/device, its backslashes becoming folders: \Windows
    // is state/device/Windows.
    EXPECT_EQ(ReadFile(device + "/Windows/QTP_HomePlugin.dll"), "MZ not run on Linux");
    EXPECT_EQ(ReadFile(device + "/Application Data/Home/QuillonTunes.home.xml"),
              ReadFile(SourceFile("samples/home/home.xml")));
    std::vector<nlohmann::json> trace = ReadTrace(dir.path() + "/trace.json");
    // The 2 is the number of entries in the package's `files`; adding a file there changes this
    // text.
    EXPECT_EQ(EventsOf(trace, "install", "2 files into").size(), 1u);
    EXPECT_EQ(EventsOf(trace, "install", "is loaded in its place").size(), 1u) << "says that the Linux build runs";
    // Exactly one layout event names the installed file, which shows that the run took its layout
    // from the cabinet, as no --layout is passed.
    EXPECT_EQ(EventsOf(trace, "layout", "Application Data/Home/QuillonTunes.home.xml").size(), 1u);
    // The action key of the common script, pressed at 100 ms, has to arrive as a call.
    EXPECT_FALSE(EventsOf(trace, "call", "HandleEvent(action").empty());
    EXPECT_TRUE(fs::exists(dir.path() + "/out/frame-001.png"));

    // The cabinet's own values are in the world's registry, %CE2% expanded.
    setenv("CE_REGISTRY_PATH", (dir.path() + "/state/registry.sqlite3").c_str(), 1);
    // The registry is read in the test's own process, after the child has ended. The path must be
    // set before the reopen, which is what makes this process turn to the child's database.
    ASSERT_EQ(CeRegistryReopen(), ERROR_SUCCESS);
    HKEY key = NULL;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Quillon", 0, 0, &key), ERROR_SUCCESS);
    DWORD installed = 0, size = sizeof(installed);
    EXPECT_EQ(RegQueryValueExW(key, u"Installed", NULL, NULL, reinterpret_cast<BYTE*>(&installed), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(installed, 1u);
    WCHAR folder[64] = {};
    // RegQueryValueExW writes the byte count back into `size`, which holds 4 after the DWORD. It
    // is set again to the whole buffer, 64 characters of 2 bytes, or 128.
    size = sizeof(folder);
    EXPECT_EQ(RegQueryValueExW(key, u"Folder", NULL, NULL, reinterpret_cast<BYTE*>(folder), &size), ERROR_SUCCESS);
    // %CE2% stands for \Windows here, so %CE2%\Quillon is stored as \Windows\Quillon.
    EXPECT_EQ(std::u16string(folder), u"\\Windows\\Quillon");
    RegCloseKey(key);
    // Turns this process to an in-memory registry, so that later tests do not work on the database
    // in this run's temporary folder.
    setenv("CE_REGISTRY_PATH", ":memory:", 1);
    CeRegistryReopen();
}

// One way to spoil the good package. `change` edits the package before it is written, `damage` the
// bytes afterwards, and a null one is skipped; `message` is a part of the expected standard error.
struct Refusal {
    const char* name;
    std::function<void(cabinet::Package&)> change;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* message;
};

TEST(HomeInstall, RefusesDamagedAndForeignCabinetsAndInstallsNothing) {
    // The first three cases spoil bytes: 100 letters in place of the cabinet, the last 10 bytes
    // cut off, and the byte at offset 71 (44 + 16 + 11) overwritten so that no .000 file is found.
    // The others are well-formed cabinets with contents that the installer must turn down.
    const std::vector<Refusal> refusals = {
        {"not a cabinet", nullptr, [](std::vector<uint8_t>& b) { b.assign(100, 'x'); }, "not a cabinet"},
        {"truncated", nullptr, [](std::vector<uint8_t>& b) { b.resize(b.size() - 10); }, "truncated cabinet"},
        {"no setup file", nullptr, [](std::vector<uint8_t>& b) { b[44 + 16 + 11] = '7'; }, "no setup file (.000)"},
        {"for ARM", [](cabinet::Package& p) { p.architecture = 2577; }, nullptr, "processor type 2577, not x86"},
        {"for a later CE",
         [](cabinet::Package& p) {
             // 5.0 lies above the device's 4.20. The unchanged package asks for exactly 4.20 and
             // is installed, so the limit includes the device's own version.
             p.minMajor = 5;
             p.minMinor = 0;
         },
         nullptr, "needs Windows CE 5.0 or later; the device is 4.20"},
        {"a folder above the device", [](cabinet::Package& p) { p.files[0].directory = "\\Windows\\..\\.."; }, nullptr,
         "is not a path inside the device's folders"},
        {"a name with a separator", [](cabinet::Package& p) { p.files[1].name = "../../escape.xml"; }, nullptr,
         "is not a path inside the device's folders"},
        {"a folder that is not rooted", [](cabinet::Package& p) { p.files[0].directory = "%CE99%"; }, nullptr,
         "is not a path inside the device's folders"},
        {"a device name", [](cabinet::Package& p) { p.files[0].name = "NUL.txt"; }, nullptr,
         "is not a path inside the device's folders"},
        {"the same file twice", [](cabinet::Package& p) { p.files.push_back(p.files[0]); }, nullptr,
         "is installed twice"},
        {"a registry value of another kind", [](cabinet::Package& p) { p.registry[0].type = cabinet::kValueBinary; },
         nullptr, "of a kind this installer does not make"},
    };
    // Each case gets a new folder and a new package, so nothing carries over from the one before.
    // The checks are EXPECTs, which lets the remaining cases run after a failure.
    for (const Refusal& refusal : refusals) {
        qtp::test::TempDir dir;
        cabinet::Package package = ModulePackage();
        if (refusal.change) refusal.change(package);
        WriteCabinet(dir.path() + "/row.cab", package, refusal.damage);
        Finished run = RunProgram(BuiltProgram("qtp-home"), Arguments("row.cab"), dir.path());
        EXPECT_EQ(run.exitCode, 2) << refusal.name << "\n" << run.errors;
        // The error repeats the option and the path just as they were given on the command line.
        EXPECT_NE(run.errors.find("--install row.cab: "), std::string::npos) << refusal.name << ": " << run.errors;
        EXPECT_NE(run.errors.find(refusal.message), std::string::npos) << refusal.name << ": " << run.errors;
        EXPECT_NE(run.errors.find("nothing is installed"), std::string::npos) << refusal.name << ": " << run.errors;
        // Not even the state folder may exist, so a refusal has to come before the run creates
        // anything there.
        EXPECT_FALSE(fs::exists(dir.path() + "/state")) << refusal.name << ": nothing installed";
        EXPECT_FALSE(fs::exists(dir.path() + "/escape.xml")) << refusal.name;
    }
    qtp::test::TempDir dir;
    // No cabinet is written for this run; a missing file ends with the same status as a refused
    // one.
    Finished missing = RunProgram(BuiltProgram("qtp-home"), Arguments("gone.cab"), dir.path());
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.errors.find("--install gone.cab: no such file; nothing is installed"), std::string::npos)
        << missing.errors;
}

} // namespace
