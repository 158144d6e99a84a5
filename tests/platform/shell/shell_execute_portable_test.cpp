// ShellExecuteExW as any Win32 answers it: the recorded failures, malformed
// requests, and a program's path of MAX_PATH units or more.
#include "platform/user/vectors.h"
#include "support/on_wine.h"
#include "support/wtext.h"

#include <shellapi.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace shell_test {
namespace {

namespace fs = std::filesystem;

WText Wide(const std::string& text) { return WText(text.begin(), text.end()); }

// The shell's result code in hInstApp.
std::uintptr_t Code(HINSTANCE instance) {
#ifdef _WIN32
    return reinterpret_cast<std::uintptr_t>(instance);
#else
    return instance.value;
#endif
}

SHELLEXECUTEINFOW Info(LPCWSTR file, ULONG mask) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = mask;
    info.lpVerb = TEXT("open");
    info.lpFile = file;
    info.nShow = SW_HIDE;
    return info;
}

// A folder of this process's own under the temporary folder.
fs::path ScratchFolder(const char* name) {
    fs::path dir = fs::temp_directory_path() / (std::string(name) + std::to_string(GetCurrentProcessId()));
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    fs::create_directories(dir);
    return dir;
}

// A program of the system's own that ends at once without a word.
fs::path SystemProgram() {
#ifdef _WIN32
    WCHAR folder[MAX_PATH];
    UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    return fs::path(std::wstring(folder, length)) / "hostname.exe";
#else
    return "/bin/true";
#endif
}

TEST(ShellExecuteFailures, MissingNamesAndFilesAsRecorded) {
    const nlohmann::json& vectors = user_test::MiscVectors();
    const WText missing = Wide((ScratchFolder("shell_missing") / "no_such_file.exe").string());
    struct Case {
        const char* vector;
        WText file;
    } cases[] = {{"ShellExecuteExW_colon", TEXT(":SOMETHING")}, {"ShellExecuteExW_missing_file", missing}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vector);
        const nlohmann::json& recorded = vectors[c.vector];
        SHELLEXECUTEINFOW info = Info(c.file.c_str(), SEE_MASK_FLAG_NO_UI | SEE_MASK_NOCLOSEPROCESS);
        info.nShow = SW_SHOWNORMAL;
        SetLastError(0);
        EXPECT_EQ(ShellExecuteExW(&info), recorded["return"].get<BOOL>());
        EXPECT_EQ(GetLastError(), recorded["GetLastError"].get<DWORD>());
        EXPECT_EQ(Code(info.hInstApp), recorded["hInstApp"].get<std::uintptr_t>());
        EXPECT_FALSE(info.hProcess);
    }
}

// cbSize is "Required. The size of this structure, in bytes"
// (SHELLEXECUTEINFO): a request of another size is refused. Wine runs it.
TEST(ShellExecuteFailures, MalformedRequestsAreRefused) {
    if (qtp::test::kOnWine) GTEST_SKIP() << "Wine runs a request of the wrong size";
    const WText program = Wide(SystemProgram().string());
    SHELLEXECUTEINFOW wrongSize = Info(program.c_str(), SEE_MASK_NOCLOSEPROCESS);
    wrongSize.cbSize = 60;
    SetLastError(0);
    EXPECT_FALSE(ShellExecuteExW(&wrongSize));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(wrongSize.hProcess);
}

// "In the Windows API ... the maximum length for a path is MAX_PATH, which is
// defined as 260 characters" (Naming Files, Paths, and Namespaces): a
// program's path of MAX_PATH units or more is refused before anything starts,
// with the answer Wine gives for a program in folders that deep
// (ERROR_PATH_NOT_FOUND, and "file not found" as the shell's code); the same
// program through a short path starts. Wine runs the long text when it
// names a short path, as here, so the refusal is not asked of Wine.
TEST(ShellExecuteFailures, APathOfMaxPathOrMoreIsRefused) {
    // The long path names the same file: a folder entered and left again
    // until the text is long enough.
    const fs::path dir = ScratchFolder("shell_long");
    fs::create_directories(dir / "d");
    fs::copy_file(SystemProgram(), dir / "quiet.exe", fs::copy_options::overwrite_existing);
    fs::path detour = dir;
    while (detour.string().size() < MAX_PATH) detour = detour / "d" / "..";
    const WText longPath = Wide((detour / "quiet.exe").string());
    const WText shortPath = Wide((dir / "quiet.exe").string());
    ASSERT_GE(longPath.size(), static_cast<std::size_t>(MAX_PATH));

    if (!qtp::test::kOnWine) {
        SHELLEXECUTEINFOW refused = Info(longPath.c_str(), SEE_MASK_FLAG_NO_UI | SEE_MASK_NOCLOSEPROCESS);
        SetLastError(0);
        EXPECT_FALSE(ShellExecuteExW(&refused));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
        EXPECT_EQ(Code(refused.hInstApp), static_cast<std::uintptr_t>(SE_ERR_FNF));
        EXPECT_FALSE(refused.hProcess);
    }

    SHELLEXECUTEINFOW started = Info(shortPath.c_str(), SEE_MASK_FLAG_NO_UI | SEE_MASK_NOCLOSEPROCESS);
    ASSERT_TRUE(ShellExecuteExW(&started)) << GetLastError();
    ASSERT_TRUE(started.hProcess);
    EXPECT_EQ(WaitForSingleObject(started.hProcess, 30000), WAIT_OBJECT_0);
    CloseHandle(started.hProcess);
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

} // namespace
} // namespace shell_test
