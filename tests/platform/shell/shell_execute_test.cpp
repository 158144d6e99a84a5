// ShellExecuteExW on the stand-in: failures as the shell names map them, the
// flags it has not got, and programs started with exactly the arguments
// asked for.
#include "support/proc_file.h"
#include "support/temp_dir.h"

#include <ceplatform/shell_names.h>
#include <shellapi.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace shell_test {
namespace {

// Widens byte by byte, which is right only for ASCII; a UTF-8 sequence of several bytes would
// become several wrong units.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// SetUp names a file in the test's own folder through the environment, which the started recorder
// inherits. Map ties shell names to programs in the registry, Info fills a request, and Run starts
// it, waits, and reads that file back as lines.
class ShellExecute : public ::testing::Test {
protected:
    void SetUp() override {
        out_ = dir_ + "/recorded.txt";
        setenv("ARG_RECORDER_OUT", out_.c_str(), 1);
    }
    void TearDown() override {
        // Mappings live in the registry, not in the temporary folder, so they are deleted one by
        // one; otherwise a later test could find them.
        for (const std::u16string& name : mapped_)
            RegDeleteKeyW(HKEY_LOCAL_MACHINE, (std::u16string(CE_SHELL_NAMES_KEY) + u"\\" + name).c_str());
    }

    // Maps a shell name; a null program leaves the Program value out.
    void Map(const std::u16string& name, const char* program, DWORD argumentsType = REG_NONE,
             const std::u16string& arguments = u"") {
        HKEY key = NULL;
        std::u16string path = std::u16string(CE_SHELL_NAMES_KEY) + u"\\" + name;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // Noted only once the key exists: the assertion above returns from Map on failure, so
        // TearDown deletes just the keys that were made.
        mapped_.push_back(name);
        if (program) {
            std::u16string wide = Wide(program);
            // The size is in bytes and counts the terminator: an empty program is stored as (0 +
            // 1) * 2 = 2 bytes, which differs from having no Program value at all.
            RegSetValueExW(key, u"Program", 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                           static_cast<DWORD>((wide.size() + 1) * 2));
        }
        if (argumentsType != REG_NONE)
            RegSetValueExW(key, u"Arguments", 0, argumentsType, reinterpret_cast<const BYTE*>(arguments.c_str()),
                           static_cast<DWORD>((arguments.size() + 1) * 2));
        RegCloseKey(key);
    }

    // Only the pointer to the file name is stored, so the caller's string must outlive the
    // request. The default mask asks for the process handle that Run waits on.
    static SHELLEXECUTEINFOW Info(LPCWSTR file, ULONG mask = SEE_MASK_NOCLOSEPROCESS) {
        SHELLEXECUTEINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = mask;
        info.lpVerb = u"open";
        info.lpFile = file;
        info.nShow = SW_HIDE;
        return info;
    }

    // Starts and waits for the recorder; answers what it wrote.
    std::vector<std::string> Run(SHELLEXECUTEINFOW info) {
        // These are EXPECT checks because gtest's ASSERT macros return without a value and cannot
        // be used in a function that returns one.
        EXPECT_TRUE(ShellExecuteExW(&info)) << GetLastError();
        // The shell reports success as an hInstApp above 32; lower values are error codes.
        EXPECT_GT(info.hInstApp.value, 32u);
        EXPECT_TRUE(info.hProcess);
        if (!info.hProcess) return {};
        // The recorder must have ended before its file is read, or lines could be missing.
        EXPECT_EQ(WaitForSingleObject(info.hProcess, 20000), WAIT_OBJECT_0);
        CloseHandle(info.hProcess);
        std::vector<std::string> lines;
        std::ifstream in(out_);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // Declared before dir_, which is initialized from it; members are initialized in the order of
    // declaration.
    const qtp::test::TempDir temp_;
    const std::string dir_ = temp_.path();
    std::string out_;
    std::vector<std::u16string> mapped_;
};

TEST_F(ShellExecute, FailuresNameTheirCause) {
    std::string text = dir_ + "/notes.txt";
    // The temporary stream closes at the end of this statement, so the file is complete before any
    // request names it. It exists but has no execute permission.
    std::ofstream(text) << "not a program";
    Map(u"NOPROGRAM", nullptr);
    Map(u"EMPTYPROGRAM", "");
    Map(u"GONE", (dir_ + "/gone").c_str());
    Map(u"TEXT", text.c_str());
    Map(u"FOLDER", dir_.c_str());
    // One unit and the terminator make 4 bytes, the size of a DWORD, and the program is a good
    // one, so only the type of the value is wrong.
    Map(u"BADARGS", ARG_RECORDER, REG_DWORD, u"\x0001");
    std::u16string gone = Wide(dir_ + "/gone"), textFile = Wide(text);
    struct Case {
        const char* what;
        std::u16string file;
        const char16_t* verb;
        DWORD error;
    } cases[] = {
        {"name not mapped", u":NOBODY", u"open", ERROR_FILE_NOT_FOUND},
        {"empty name", u":", u"open", ERROR_FILE_NOT_FOUND},
        {"name reaching into another key", u":NOPROGRAM\\..", u"open", ERROR_FILE_NOT_FOUND},
        {"mapping without program", u":NOPROGRAM", u"open", ERROR_NO_ASSOCIATION},
        {"mapping with empty program", u":EMPTYPROGRAM", u"open", ERROR_NO_ASSOCIATION},
        {"mapped program missing", u":GONE", u"open", ERROR_FILE_NOT_FOUND},
        {"mapped file not a program", u":TEXT", u"open", ERROR_NO_ASSOCIATION},
        {"mapped folder", u":FOLDER", u"open", ERROR_NO_ASSOCIATION},
        {"arguments of the wrong type", u":BADARGS", u"open", ERROR_NO_ASSOCIATION},
        {"path missing", gone, u"open", ERROR_FILE_NOT_FOUND},
        {"path not a program", textFile, u"open", ERROR_NO_ASSOCIATION},
        {"no file", u"", u"open", ERROR_FILE_NOT_FOUND},
        {"another verb", u":TEXT", u"print", ERROR_NO_ASSOCIATION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SHELLEXECUTEINFOW info = Info(c.file.c_str());
        info.lpVerb = c.verb;
        SetLastError(0);
        EXPECT_FALSE(ShellExecuteExW(&info));
        EXPECT_EQ(GetLastError(), c.error);
        // SE_ERR_FNF and ERROR_FILE_NOT_FOUND are both 2, so that error serves as its own shell
        // code. ERROR_NO_ASSOCIATION is 1155, which is above 32 and would read as success, so
        // SE_ERR_NOASSOC (31) is expected instead.
        EXPECT_EQ(info.hInstApp.value, c.error == ERROR_NO_ASSOCIATION ? static_cast<DWORD>(SE_ERR_NOASSOC) : c.error);
        EXPECT_FALSE(info.hProcess);
    }
}

TEST_F(ShellExecute, MalformedRequestsAreRefused) {
    std::u16string program = Wide(ARG_RECORDER);
    // The program itself can run, so the flag is the only reason for a refusal.
    SHELLEXECUTEINFOW unknownFlag = Info(program.c_str(), 0x00008000);
    // The cast gives both elements of the list the same type, which the loop needs to deduce it.
    for (SHELLEXECUTEINFOW* info : {&unknownFlag, static_cast<SHELLEXECUTEINFOW*>(nullptr)}) {
        SetLastError(0);
        EXPECT_FALSE(ShellExecuteExW(info));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    EXPECT_FALSE(std::filesystem::exists(out_));
}

TEST_F(ShellExecute, ProgramByPathWithParametersAndDirectory) {
    std::u16string program = Wide(ARG_RECORDER);
    std::u16string directory = Wide(dir_);
    SHELLEXECUTEINFOW info = Info(program.c_str());
    // The verb counts regardless of case; the other requests spell it in lower case.
    info.lpVerb = u"OPEN";
    // The two spaces after "one" separate only once, and the doubled quotes inside the quoted part
    // become single ones. The $( and ; are plain characters, so the text splits at the space into
    // "$(touch" and "injected);x".
    info.lpParameters = u"one  \"two three\" \"say \"\"hi\"\"\" $(touch injected);x";
    info.lpDirectory = directory.c_str();
    // getcwd reports a path with symbolic links resolved, so this comparison needs a dir_ without
    // any.
    EXPECT_EQ(Run(info), (std::vector<std::string>{"cwd " + dir_, "arg one", "arg two three", "arg say \"hi\"",
                                                   "arg $(touch", "arg injected);x"}));
    // Never through a command interpreter.
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/injected"));
}

TEST_F(ShellExecute, ShellNamesWithTheirArguments) {
    Map(u"SPLIT", ARG_RECORDER, REG_SZ, u"--log \"a file\"");
    // The explicit length of 13 keeps the embedded nulls: 5 + 1 for --log, 6 + 1 for "a file". Map
    // adds the string's own terminator, which gives the second null that ends a REG_MULTI_SZ list.
    Map(u"MULTI", ARG_RECORDER, REG_MULTI_SZ, std::u16string(u"--log\0a file\0", 13));
    Map(u"BARE", ARG_RECORDER);
    struct Case {
        const char16_t* file;
        const char16_t* parameters;
        std::vector<std::string> arguments;
    } cases[] = {
        {u":SPLIT", nullptr, {"arg --log", "arg a file"}},
        {u":split", u"more", {"arg --log", "arg a file", "arg more"}},
        {u":MULTI", u"more", {"arg --log", "arg a file", "arg more"}},
        {u":BARE", nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file, c.file + std::char_traits<char16_t>::length(c.file)));
        // Without this, a run that wrote nothing would pass off the lines of the row before as its
        // own.
        std::filesystem::remove(out_);
        SHELLEXECUTEINFOW info = Info(c.file);
        info.lpParameters = c.parameters;
        std::vector<std::string> lines = Run(info);
        // The first line is always the working directory, so even :BARE, which has no arguments,
        // yields one line. It is skipped below, and begin() + 1 would be invalid on an empty
        // vector.
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), c.arguments);
    }
}

// Children of this process, running or ended and not yet reaped.
int Children() { return static_cast<int>(qtp::test::ChildrenOf(getpid()).size()); }

TEST_F(ShellExecute, EndedProgramsAreReapedUnasked) {
    std::u16string program = Wide(ARG_RECORDER);
    for (int i = 0; i < 5; ++i) {
        // With no flags set no handle comes back, so the caller has nothing to wait on or close.
        SHELLEXECUTEINFOW info = Info(program.c_str(), 0);
        ASSERT_TRUE(ShellExecuteExW(&info));
        EXPECT_FALSE(info.hProcess);
    }
    // Unreaped, they would stay as zombies for good.
    for (int i = 0; i < 2000 && Children() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The wait above gives up after 2000 rounds of 5 ms, about 10 seconds. The count covers every
    // child of this process, not just the five started here.
    EXPECT_EQ(Children(), 0);
}

} // namespace
} // namespace shell_test
