// The demo program, run as a user runs it.
#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/temp_dir.h"

#include <filesystem>

namespace {

using namespace qtp::test;
namespace fs = std::filesystem;

// The line of the report that names `what`, without its leading marks.
std::string LineOf(const std::string& output, const std::string& what) {
    // Takes the first place where the text occurs. Without one the result is empty, which then
    // fails the caller's test for leading spaces.
    size_t at = output.find(what);
    if (at == std::string::npos) return "";
    size_t begin = output.rfind('\n', at);
    size_t end = output.find('\n', at);
    // On a last line without a newline, end is npos; the count is then far too large and substr
    // stops at the end of the text.
    return output.substr(begin == std::string::npos ? 0 : begin + 1,
                         end - (begin == std::string::npos ? 0 : begin + 1));
}

bool EndsWith(const std::string& text, const std::string& tail) {
    // The length test comes first because the subtraction is unsigned and would wrap for a tail
    // longer than the text.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(DemoProgram, RunsOnAPrivateRegistryByDefault) {
    TempDir home;
    // HOME and XDG_STATE_HOME lead into an empty temporary folder, so anything the program wrote
    // to the user's state would be found there.
    ChildResult run = RunChild(BinFile("qtp-demo"), {},
                               {{"CE_REGISTRY_PATH", std::nullopt},
                                {"HOME", home.path()},
                                {"XDG_STATE_HOME", home.path() + "/state"}});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("every answer as expected"), std::string::npos) << run.output;
    // Each name has to pick out its own line: the space in "IPersist " keeps it from matching a
    // longer name such as IPersistStream. The 22 bytes are the 10 letters of QTP_Plugin and a
    // terminator, at two bytes each.
    struct Answer {
        const char* what;
        const char* answer;
    } answers[] = {
        {"DllRegisterServer", "S_OK"},
        {"class key, default value", "REG_SZ, 22 bytes: \"QTP_Plugin\""},
        {"InprocServer32, default value", "/QTP_HomePlugin.dll\""},
        {"IPersist ", "S_OK, persistence face"},
        {"IClassFactory", "E_NOINTERFACE"},
        {"GetRowHeight", "S_OK, 20"},
        {"GetSelectable", "S_OK, 1"},
        {"with the row alive", "S_FALSE"},
        {"after the release", "S_OK"},
    };
    for (const Answer& a : answers) {
        std::string line = LineOf(run.output, a.what);
        EXPECT_TRUE(line.rfind("  ", 0) == 0 && EndsWith(line, a.answer)) << a.what << ": " << line;
    }
    // The state folder named above lies inside home and was never created, so even making an empty
    // one fails this.
    EXPECT_TRUE(fs::is_empty(home.path())) << "nothing of the user's state is touched";

    std::optional<std::string> registry = ReportedValue(run.output, "  registry");
    ASSERT_TRUE(registry) << run.output;
    // "private, " is 9 characters long, so the rest of the value is the path of the registry file.
    std::string file = registry->substr(registry->find("private, ") + 9);
    EXPECT_FALSE(fs::exists(fs::path(file).parent_path())) << "the private registry goes with the run";
}

TEST(DemoProgram, UsesTheRegistryThatTheSettingNames) {
    TempDir dir;
    std::string file = dir.path() + "/registry.sqlite3";
    ChildResult run = RunChild(BinFile("qtp-demo"), {}, {{"CE_REGISTRY_PATH", file}});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("CE_REGISTRY_PATH, " + file), std::string::npos) << run.output;
    // A registry chosen by the setting stays after the run, while the private one above is removed
    // together with its folder.
    EXPECT_TRUE(fs::exists(file));
}

} // namespace
