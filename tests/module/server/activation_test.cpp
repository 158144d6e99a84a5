// The host's road to a row, across processes: one process registers the
// module into a registry file, a fresh one creates a row by class
// identifier alone, finding the module through that file.
#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/temp_dir.h"

#include <filesystem>

namespace {

using namespace qtp::test;

// The two probe runs share nothing but the registry file named in CE_REGISTRY_PATH. Whatever the
// second run knows about the module must have been written there by the first.
TEST(Activation, FreshProcessCreatesARowThroughTheRegistry) {
    TempDir dir;
    std::map<std::string, std::optional<std::string>> env = {{"CE_REGISTRY_PATH", dir.path() + "/registry.sqlite3"}};
    std::string probe = BinFile("qtp-activation-probe");

    ChildResult registered = RunChild(probe, {"register"}, env);
    ASSERT_EQ(registered.exitCode, 0) << registered.output;
    // The probe exits with 0 even when DllRegisterServer returns a failure, so its HRESULT is
    // checked separately.
    EXPECT_EQ(ReportedValue(registered.output, "register"), "0") << registered.output;

    ChildResult created = RunChild(probe, {"create"}, env);
    ASSERT_EQ(created.exitCode, 0) << created.output;
    // Values are compared as the text the probe printed. "unload-while-alive" 1 is S_FALSE and
    // "unload-after-release" 0 is S_OK; "release" 0 is the reference count left.
    struct Fact {
        const char* key;
        const char* value;
    } facts[] = {
        {"loaded-before", "0"},    {"create", "0"},
        {"loaded-after", "1"},     {"height", "20"},
        {"selectable", "1"},       {"persist", "0"},
        {"class-id-matches", "1"}, {"unload-while-alive", "1"},
        {"release", "0"},          {"unload-after-release", "0"},
    };
    for (const Fact& f : facts) EXPECT_EQ(ReportedValue(created.output, f.key), f.value) << f.key;
    std::optional<std::string> path = ReportedValue(created.output, "module-path");
    ASSERT_TRUE(path);
    // Compares the files themselves, not the spelling of their paths, so two different paths to
    // one file pass.
    EXPECT_TRUE(std::filesystem::equivalent(*path, BinFile("QTP_HomePlugin.dll"))) << *path;
}

// Nothing has registered the module in this new directory's registry file. The probe prints the
// HRESULT before it returns 1, so both can be checked.
TEST(Activation, UnregisteredClassIsNotCreated) {
    TempDir dir;
    ChildResult created =
        RunChild(BinFile("qtp-activation-probe"), {"create"}, {{"CE_REGISTRY_PATH", dir.path() + "/registry.sqlite3"}});
    EXPECT_EQ(created.exitCode, 1);
    EXPECT_EQ(ReportedValue(created.output, "create"), std::to_string(0x80040154u)) << "REGDB_E_CLASSNOTREG";
}

} // namespace
