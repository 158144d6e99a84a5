// Modules: loading, reference counts, entry-point calls, lookups by name,
// file names and exports, on the test modules built beside this test.
#include <ceplatform/observer.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct EntryCall {
    HINSTANCE instance;
    DWORD reason;
    LPVOID reserved;
    DWORD threadId;
    bool foundItself;
};

std::vector<EntryCall> entryCalls;

constexpr DWORD kSentinelError = 0xDEADBEEF;
constexpr WCHAR kSentinelUnit = 0xAAAA;

// The build paths are ASCII.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

const std::u16string probePath = Wide(KERNEL_PROBE_PATH);
const std::u16string refusingProbePath = Wide(KERNEL_PROBE_REFUSES_PATH);

class Modules : public ::testing::Test {
protected:
    void SetUp() override { entryCalls.clear(); }

    void TearDown() override {
        // Whatever a failed test left loaded goes, so the next test starts clean.
        while (HMODULE h = GetModuleHandleW(u"kernel_probe.dll")) FreeLibrary(h);
    }
};

} // namespace

EXTERN_C __attribute__((visibility("default"))) void KernelProbeRecord(HINSTANCE instance, DWORD reason,
                                                                       LPVOID reserved, DWORD threadId,
                                                                       bool foundItself) {
    entryCalls.push_back({instance, reason, reserved, threadId, foundItself});
}

TEST_F(Modules, AttachOnceWithTheHandleAndDetachOnTheLastFree) {
    HMODULE h = LoadLibraryW(probePath.c_str());
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(entryCalls.size(), 1u);
    EXPECT_EQ(entryCalls[0].reason, DLL_PROCESS_ATTACH);
    EXPECT_EQ(entryCalls[0].instance, h);
    EXPECT_EQ(entryCalls[0].reserved, nullptr);
    EXPECT_EQ(entryCalls[0].threadId, GetCurrentThreadId()) << "the entry point runs on the loading thread";
    EXPECT_TRUE(entryCalls[0].foundItself) << "the module is listed while its entry point runs";

    // Two more references: by path, and by the bare name of a loaded module.
    EXPECT_EQ(LoadLibraryW(probePath.c_str()), h);
    EXPECT_EQ(LoadLibraryW(u"KERNEL_PROBE.DLL"), h);
    EXPECT_EQ(entryCalls.size(), 1u) << "no second attach";

    EXPECT_TRUE(FreeLibrary(h));
    EXPECT_TRUE(FreeLibrary(h));
    EXPECT_EQ(entryCalls.size(), 1u) << "one reference is left";
    EXPECT_EQ(GetModuleHandleW(u"kernel_probe.dll"), h);

    EXPECT_TRUE(FreeLibrary(h));
    ASSERT_EQ(entryCalls.size(), 2u);
    EXPECT_EQ(entryCalls[1].reason, DLL_PROCESS_DETACH);
    EXPECT_EQ(entryCalls[1].instance, h);
    EXPECT_EQ(entryCalls[1].reserved, nullptr) << "FreeLibrary, not process exit";

    SetLastError(kSentinelError);
    EXPECT_EQ(GetModuleHandleW(u"kernel_probe.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    SetLastError(kSentinelError);
    EXPECT_FALSE(FreeLibrary(h));
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST_F(Modules, AReloadIsANewModuleUnderANewHandle) {
    HMODULE first = LoadLibraryW(probePath.c_str());
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(FreeLibrary(first));
    HMODULE second = LoadLibraryW(probePath.c_str());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first) << "a stale handle must not name the new module";
    ASSERT_EQ(entryCalls.size(), 3u);
    EXPECT_EQ(entryCalls[2].reason, DLL_PROCESS_ATTACH);
    EXPECT_EQ(entryCalls[2].instance, second);
    WCHAR buffer[8];
    EXPECT_EQ(GetModuleFileNameW(first, buffer, 8), 0u);
    EXPECT_TRUE(FreeLibrary(second));
}

TEST_F(Modules, GetModuleHandleFindsTheModuleByFileNameOrFullPath) {
    HMODULE h = LoadLibraryW(probePath.c_str());
    ASSERT_NE(h, nullptr);
    const std::u16string dir = Wide(fs::path(KERNEL_PROBE_PATH).parent_path().string());
    struct Case {
        std::u16string name;
        bool found;
    };
    const Case cases[] = {
        {u"kernel_probe.dll", true},
        {u"KERNEL_PROBE.DLL", true},
        {u"Kernel_Probe.Dll", true},
        {u"kernel_probe", true},  // ".dll" is understood
        {u"kernel_probe.", false},  // a trailing dot says "no extension"
        {u"kernel_probe.dl", false},
        {u"probe.dll", false},
        {u"kernel_probe.dll.", true},  // the trailing dot only stops ".dll" being added
        {probePath, true},
        {dir + u"/kernel_probe", true},
        {dir + u"/./kernel_probe.dll", true},
        {dir + u"/../probes/kernel_probe.dll", true},
        {u"/nowhere/kernel_probe.dll", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        SetLastError(kSentinelError);
        HMODULE found = GetModuleHandleW(c.name.c_str());
        if (c.found) {
            EXPECT_EQ(found, h);
        } else {
            EXPECT_EQ(found, nullptr);
            EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
        }
    }
    EXPECT_EQ(entryCalls.size(), 1u) << "lookups do not load";
    FreeLibrary(h);
}

TEST_F(Modules, TheProgramIsTheNullModule) {
    HMODULE program = GetModuleHandleW(nullptr);
    ASSERT_NE(program, nullptr);
    const fs::path exePath = fs::read_symlink("/proc/self/exe");
    const std::u16string exe = Wide(exePath.string());
    WCHAR buffer[MAX_PATH + 1];
    ASSERT_EQ(GetModuleFileNameW(nullptr, buffer, MAX_PATH + 1), exe.size());
    EXPECT_EQ(std::u16string(buffer), exe);
    EXPECT_EQ(GetModuleFileNameW(program, buffer, MAX_PATH + 1), exe.size());
    EXPECT_EQ(GetModuleHandleW(Wide(exePath.filename().string() + ".").c_str()), program);
    // The program's file name has no extension; the trailing dot keeps ".dll" off.
    EXPECT_EQ(LoadLibraryW((exe + u".").c_str()), program) << "loading the program gives its own handle";
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(nullptr, "KernelProbeRecord")),
              reinterpret_cast<void*>(&KernelProbeRecord));
}

TEST_F(Modules, GetModuleFileNameTruncatesWithATerminator) {
    HMODULE h = LoadLibraryW(probePath.c_str());
    ASSERT_NE(h, nullptr);
    const DWORD length = static_cast<DWORD>(probePath.size());
    struct Case {
        DWORD size;
        DWORD answer;
        DWORD units;  // of the path that land in the buffer, a terminator after them
        DWORD error;  // kSentinelError: left alone
    };
    const Case cases[] = {
        {length + 20, length, length, kSentinelError},
        {length + 1, length, length, kSentinelError},
        {length, length, length - 1, ERROR_INSUFFICIENT_BUFFER},
        {5, 5, 4, ERROR_INSUFFICIENT_BUFFER},
        {1, 1, 0, ERROR_INSUFFICIENT_BUFFER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("nSize " + std::to_string(c.size));
        std::vector<WCHAR> buffer(length + 24, kSentinelUnit);
        SetLastError(kSentinelError);
        EXPECT_EQ(GetModuleFileNameW(h, buffer.data(), c.size), c.answer);
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(std::u16string(buffer.data(), c.units), probePath.substr(0, c.units));
        EXPECT_EQ(buffer[c.units], 0);
        EXPECT_EQ(buffer[c.units + 1], kSentinelUnit);
    }

    WCHAR untouched = kSentinelUnit;
    SetLastError(kSentinelError);
    EXPECT_EQ(GetModuleFileNameW(h, &untouched, 0), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(untouched, kSentinelUnit);

    SetLastError(kSentinelError);
    EXPECT_EQ(GetModuleFileNameW(HMODULE(0x7ABC0000u), &untouched, 1), 0u);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(untouched, kSentinelUnit);
    FreeLibrary(h);
}

TEST_F(Modules, GetProcAddressSeesOnlyTheModulesOwnExports) {
    HMODULE h = LoadLibraryW(probePath.c_str());
    ASSERT_NE(h, nullptr);
    FARPROC answer = GetProcAddress(h, "ProbeAnswer");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_NE(GetProcAddress(h, "DllMain"), nullptr);

    struct Case {
        const char* what;
        HMODULE module;
        LPCSTR name;
        DWORD error;
    };
    const Case cases[] = {
        {"missing name", h, "NoSuchExport", ERROR_PROC_NOT_FOUND},
        {"a dependency's export", h, "GetCurrentThreadId", ERROR_PROC_NOT_FOUND},
        {"an ordinal", h, reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(1)), ERROR_PROC_NOT_FOUND},
        {"unknown module", HMODULE(0x7ABC0000u), "ProbeAnswer", ERROR_MOD_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetLastError(kSentinelError);
        EXPECT_EQ(GetProcAddress(c.module, c.name), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
    FreeLibrary(h);
}

TEST_F(Modules, LoadFailuresAnswerNullWithTheReason) {
    const fs::path dir = fs::path(testing::TempDir()) / "kernel_modules_test";
    fs::create_directories(dir);
    std::ofstream(dir / "junk.dll") << "not a shared object\n";
    const std::u16string junk = Wide((dir / "junk.dll").string());
    const std::u16string dirOnly = Wide(dir.string()) + u"/";
    // A module that is there, through a path one unit longer than MAX_PATH
    // allows with its terminator.
    fs::path deep = dir;
    while (deep.string().size() + 1 + std::string("kernel_probe.dll").size() < MAX_PATH)
        deep /= std::string(std::min<size_t>(40, MAX_PATH - deep.string().size()), 'd');
    fs::create_directories(deep);
    fs::copy_file(KERNEL_PROBE_PATH, deep / "kernel_probe.dll", fs::copy_options::overwrite_existing);
    const std::u16string tooLong = Wide((deep / "kernel_probe.dll").string());
    struct Case {
        const char* what;
        const WCHAR* name;
        DWORD error;
    };
    const Case cases[] = {
        {"missing full path", u"/nowhere/kernel_probe.dll", ERROR_MOD_NOT_FOUND},
        {"missing bare name", u"no_such_module.dll", ERROR_MOD_NOT_FOUND},
        {"bare name of a module that is not loaded", u"kernel_probe.dll", ERROR_MOD_NOT_FOUND},
        {"not an object file", junk.c_str(), ERROR_BAD_EXE_FORMAT},
        {"a directory", dirOnly.c_str(), ERROR_BAD_EXE_FORMAT},
        {"an empty name", u"", ERROR_MOD_NOT_FOUND},
        {"no name", nullptr, ERROR_INVALID_PARAMETER},
        {"a path beyond MAX_PATH", tooLong.c_str(), ERROR_FILENAME_EXCED_RANGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetLastError(kSentinelError);
        EXPECT_EQ(LoadLibraryW(c.name), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_TRUE(entryCalls.empty());
}

TEST_F(Modules, AnEntryPointThatRefusesTheAttachIsDetachedAndUnloaded) {
    SetLastError(kSentinelError);
    EXPECT_EQ(LoadLibraryW(refusingProbePath.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_DLL_INIT_FAILED);
    ASSERT_EQ(entryCalls.size(), 2u);
    EXPECT_EQ(entryCalls[0].reason, DLL_PROCESS_ATTACH);
    EXPECT_EQ(entryCalls[1].reason, DLL_PROCESS_DETACH);
    EXPECT_EQ(entryCalls[1].instance, entryCalls[0].instance);
    EXPECT_EQ(GetModuleHandleW(u"kernel_probe_refuses.dll"), nullptr);
}

TEST_F(Modules, StringsOfAModuleWithoutResources) {
    HMODULE h = LoadLibraryW(probePath.c_str());
    ASSERT_NE(h, nullptr);
    WCHAR buffer[4] = {kSentinelUnit, kSentinelUnit, kSentinelUnit, kSentinelUnit};
    SetLastError(kSentinelError);
    EXPECT_EQ(LoadStringW(h, 1, buffer, 4), 0);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_DATA_NOT_FOUND);
    EXPECT_EQ(buffer[0], kSentinelUnit);
    FreeLibrary(h);
}

TEST_F(Modules, AModulesThreadCanLetTheModuleGoAsItEnds) {
    HMODULE h = LoadLibraryW(probePath.c_str());
    ASSERT_NE(h, nullptr);
    auto routine =
        reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void*>(GetProcAddress(h, "ProbeLastThread")));
    ASSERT_NE(routine, nullptr);
    HANDLE thread = CreateThread(nullptr, 0, routine, nullptr, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(WaitForSingleObject(thread, 30000), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 7u);
    EXPECT_TRUE(CloseHandle(thread));
    EXPECT_EQ(GetModuleHandleW(u"kernel_probe.dll"), nullptr) << "the thread's free was the last";
    ASSERT_EQ(entryCalls.size(), 2u);
    EXPECT_EQ(entryCalls[1].reason, DLL_PROCESS_DETACH);
    EXPECT_NE(entryCalls[1].threadId, GetCurrentThreadId());
}

// The outcome of a call names the module whose code made it (the program's
// own calls name the program), with what the call answered and its error.
TEST_F(Modules, AnOutcomeNamesTheModuleThatCalled) {
    HMODULE h = LoadLibraryW(probePath.c_str());
    ASSERT_TRUE(h);
    using FindWindowProbe = HWND (*)(LPCWSTR);
    using PostProbe = BOOL (*)(UINT);
    using ShellProbe = BOOL (*)(LPCWSTR);
    auto find = reinterpret_cast<FindWindowProbe>(reinterpret_cast<void (*)()>(GetProcAddress(h, "ProbeFindWindow")));
    auto post = reinterpret_cast<PostProbe>(reinterpret_cast<void (*)()>(GetProcAddress(h, "ProbePostToThread")));
    auto shell = reinterpret_cast<ShellProbe>(reinterpret_cast<void (*)()>(GetProcAddress(h, "ProbeShellExecute")));
    ASSERT_TRUE(find && post && shell);

    std::vector<CeCallOutcome> seen;
    std::vector<std::u16string> texts;
    CeSetOutcomeObserver(
        [](const CeCallOutcome* outcome, void* context) {
            static_cast<std::vector<CeCallOutcome>*>(context)->push_back(*outcome);
            SetLastError(kSentinelError);  // an observer cannot spoil the caller's last error
        },
        &seen);
    EXPECT_EQ(find(u"No Such Window"), nullptr);
    texts.push_back(seen.back().windowName);
    EXPECT_TRUE(post(WM_USER + 7));
    SetLastError(0);
    EXPECT_FALSE(shell(u"/no/such/program"));
    DWORD shellError = GetLastError();
    texts.push_back(seen.back().file);
    EXPECT_EQ(FindWindowW(nullptr, u"Another Title"), nullptr);
    CeSetOutcomeObserver(nullptr, nullptr);
    EXPECT_EQ(FindWindowW(nullptr, u"Unobserved"), nullptr);

    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].call, CeCallFindWindow);
    EXPECT_EQ(seen[0].caller, h);
    EXPECT_EQ(texts[0], u"No Such Window");
    EXPECT_EQ(seen[1].call, CeCallPostMessage);
    EXPECT_EQ(seen[1].caller, h);
    EXPECT_EQ(seen[1].message, static_cast<UINT>(WM_USER + 7));
    EXPECT_EQ(seen[1].wParam, 1u);
    EXPECT_EQ(seen[1].lParam, 2);
    EXPECT_EQ(seen[1].result, TRUE);
    EXPECT_EQ(seen[2].call, CeCallShellExecute);
    EXPECT_EQ(seen[2].caller, h);
    EXPECT_EQ(texts[1], u"/no/such/program");
    EXPECT_EQ(seen[2].result, FALSE);
    EXPECT_NE(seen[2].error, 0u);
    EXPECT_EQ(shellError, seen[2].error);
    EXPECT_EQ(seen[3].caller, GetModuleHandleW(nullptr));
    MSG message;
    while (PeekMessageW(&message, NULL, 0, 0, PM_REMOVE)) {
    }
    FreeLibrary(h);
}
