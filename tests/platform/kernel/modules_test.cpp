// Modules: loading, reference counts, entry-point calls, lookups by name,
// file names and exports, on the test modules built beside this test.
#include "platform/kernel/probe_record.h"
#include "support/on_wine.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace kernel_test;

std::vector<EntryCall> kernel_test::entryCalls;

EXTERN_C void KernelProbeRecord(HINSTANCE instance, DWORD reason, LPVOID reserved, DWORD threadId, bool foundItself) {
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
    EXPECT_EQ(LoadLibraryW(TEXT("KERNEL_PROBE.DLL")), h);
    EXPECT_EQ(entryCalls.size(), 1u) << "no second attach";

    EXPECT_TRUE(FreeLibrary(h));
    EXPECT_TRUE(FreeLibrary(h));
    EXPECT_EQ(entryCalls.size(), 1u) << "one reference is left";
    EXPECT_EQ(GetModuleHandleW(TEXT("kernel_probe.dll")), h);

    EXPECT_TRUE(FreeLibrary(h));
    ASSERT_EQ(entryCalls.size(), 2u);
    EXPECT_EQ(entryCalls[1].reason, DLL_PROCESS_DETACH);
    EXPECT_EQ(entryCalls[1].instance, h);
    EXPECT_EQ(entryCalls[1].reserved, nullptr) << "FreeLibrary, not process exit";

    SetLastError(kSentinelError);
    EXPECT_EQ(GetModuleHandleW(TEXT("kernel_probe.dll")), nullptr);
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
    ASSERT_EQ(entryCalls.size(), 3u);
    EXPECT_EQ(entryCalls[2].reason, DLL_PROCESS_ATTACH);
    EXPECT_EQ(entryCalls[2].instance, second);
    // The stand-in's handles are never given out again; a DLL's handle is
    // its load address, where Wine maps it again.
    if (!qtp::test::kOnWine) {
        EXPECT_NE(second, first) << "a stale handle must not name the new module";
        WCHAR buffer[8];
        EXPECT_EQ(GetModuleFileNameW(first, buffer, 8), 0u);
    }
    EXPECT_TRUE(FreeLibrary(second));
}

TEST_F(Modules, GetModuleHandleFindsTheModuleByFileNameOrFullPath) {
    HMODULE h = LoadLibraryW(probePath.c_str());
    ASSERT_NE(h, nullptr);
    const WText dir = Wide(fs::path(KERNEL_PROBE_PATH).parent_path().string());
    struct Case {
        WText name;
        bool found;
    };
    const Case cases[] = {
        {TEXT("kernel_probe.dll"), true},
        {TEXT("KERNEL_PROBE.DLL"), true},
        {TEXT("Kernel_Probe.Dll"), true},
        {TEXT("kernel_probe"), true},   // ".dll" is understood
        {TEXT("kernel_probe."), false}, // a trailing dot says "no extension"
        {TEXT("kernel_probe.dl"), false},
        {TEXT("probe.dll"), false},
        {TEXT("kernel_probe.dll."), false}, // a trailing dot after an extension is part of the name, as Wine has it
        {probePath, true},
        {dir + TEXT("/kernel_probe"), true},
        {dir + TEXT("/./kernel_probe.dll"), true},
        {dir + TEXT("/../probes/kernel_probe.dll"), true},
        {TEXT("/nowhere/kernel_probe.dll"), false},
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

// "If the length of the path equals or exceeds the value specified by nSize,
// the function succeeds and the string is truncated to nSize characters
// (including the terminating null character)" and the last error is
// ERROR_INSUFFICIENT_BUFFER (GetModuleFileNameW). Wine answers as that page
// says Windows XP did (no terminator, no error), so the truncating sizes are
// the stand-in's alone; so is a last error left alone on success.
TEST_F(Modules, GetModuleFileNameTruncatesWithATerminator) {
    HMODULE h = LoadLibraryW(probePath.c_str());
    ASSERT_NE(h, nullptr);
    // The system's own form of the path (under Wine a drive path).
    std::vector<WCHAR> whole(4 * MAX_PATH, kSentinelUnit);
    const DWORD length = GetModuleFileNameW(h, whole.data(), static_cast<DWORD>(whole.size()));
    ASSERT_GT(length, 0u);
    const WText path(whole.data(), length);
    if (!qtp::test::kOnWine) {
        EXPECT_EQ(path, probePath);
    }
    struct Case {
        DWORD size;
        DWORD answer;
        DWORD units; // of the path that land in the buffer, a terminator after them
        DWORD error; // kSentinelError: left alone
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
        if (qtp::test::kOnWine && c.error != kSentinelError) continue;
        std::vector<WCHAR> buffer(length + 24, kSentinelUnit);
        SetLastError(kSentinelError);
        EXPECT_EQ(GetModuleFileNameW(h, buffer.data(), c.size), c.answer);
        if (!qtp::test::kOnWine) {
            EXPECT_EQ(GetLastError(), c.error);
        }
        EXPECT_EQ(WText(buffer.data(), c.units), path.substr(0, c.units));
        EXPECT_EQ(buffer[c.units], 0);
        EXPECT_EQ(buffer[c.units + 1], kSentinelUnit);
    }

    WCHAR untouched = kSentinelUnit;
    SetLastError(kSentinelError);
    EXPECT_EQ(GetModuleFileNameW(h, &untouched, 0), 0u);
    if (!qtp::test::kOnWine) {
        EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    }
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
    // The stand-in's modules are shared objects, whose entry point is one of
    // their symbols and which carry no ordinals; a DLL has ordinals, and its
    // linker leaves DllMain out of the exports.
    if (!qtp::test::kOnWine) {
        EXPECT_NE(GetProcAddress(h, "DllMain"), nullptr);
    }

    struct Case {
        const char* what;
        HMODULE module;
        LPCSTR name;
        DWORD error;
        bool askWine = true;
    };
    const Case cases[] = {
        {"missing name", h, "NoSuchExport", ERROR_PROC_NOT_FOUND},
        {"a dependency's export", h, "GetCurrentThreadId", ERROR_PROC_NOT_FOUND},
        {"an ordinal", h, reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(1)), ERROR_PROC_NOT_FOUND, false},
        {"unknown module", HMODULE(0x7ABC0000u), "ProbeAnswer", ERROR_MOD_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (qtp::test::kOnWine && !c.askWine) continue;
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
    const WText junk = Wide((dir / "junk.dll").string());
    const WText dirOnly = Wide(dir.string()) + TEXT("/");
    // A module that is there, through a path one unit longer than MAX_PATH
    // allows with its terminator.
    fs::path deep = dir;
    while (deep.string().size() + 1 + std::string("kernel_probe.dll").size() < MAX_PATH)
        deep /= std::string(std::min<size_t>(40, MAX_PATH - deep.string().size()), 'd');
    fs::create_directories(deep);
    fs::copy_file(KERNEL_PROBE_PATH, deep / "kernel_probe.dll", fs::copy_options::overwrite_existing);
    const WText tooLong = Wide((deep / "kernel_probe.dll").string());
    struct Case {
        const char* what;
        const WCHAR* name;
        DWORD error;
        bool askWine = true;
    };
    const Case cases[] = {
        {"missing full path", TEXT("/nowhere/kernel_probe.dll"), ERROR_MOD_NOT_FOUND},
        {"missing bare name", TEXT("no_such_module.dll"), ERROR_MOD_NOT_FOUND},
        {"bare name of a module that is not loaded", TEXT("kernel_probe.dll"), ERROR_MOD_NOT_FOUND},
        {"not an object file", junk.c_str(), ERROR_BAD_EXE_FORMAT},
        {"a directory", dirOnly.c_str(), ERROR_MOD_NOT_FOUND},
        {"an empty name", TEXT(""), ERROR_MOD_NOT_FOUND},
        {"no name", nullptr, ERROR_INVALID_PARAMETER},
        // "In the Windows API ... the maximum length for a path is MAX_PATH"
        // (Naming Files, Paths, and Namespaces); Wine loads it.
        {"a path beyond MAX_PATH", tooLong.c_str(), ERROR_FILENAME_EXCED_RANGE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (qtp::test::kOnWine && !c.askWine) continue;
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
    EXPECT_EQ(GetModuleHandleW(TEXT("kernel_probe_refuses.dll")), nullptr);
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
    EXPECT_EQ(GetModuleHandleW(TEXT("kernel_probe.dll")), nullptr) << "the thread's free was the last";
    // The module heard of the thread's start, then went with it; no
    // DLL_THREAD_DETACH follows for a module that is gone.
    ASSERT_EQ(entryCalls.size(), 3u);
    EXPECT_EQ(entryCalls[0].reason, DLL_PROCESS_ATTACH);
    EXPECT_EQ(entryCalls[1].reason, DLL_THREAD_ATTACH);
    EXPECT_EQ(entryCalls[2].reason, DLL_PROCESS_DETACH);
    EXPECT_NE(entryCalls[1].threadId, GetCurrentThreadId());
    EXPECT_EQ(entryCalls[2].threadId, entryCalls[1].threadId);
}

// "DLL_THREAD_ATTACH: The current process is creating a new thread ... the
// system calls the entry-point function of all DLLs currently attached to
// the process. The call is made in the context of the new thread", and
// DLL_THREAD_DETACH as the thread exits (DllMain).
TEST_F(Modules, ModulesHearOfEachThreadOnTheThreadItself) {
    HMODULE h = LoadLibraryW(probePath.c_str());
    ASSERT_NE(h, nullptr);
    static DWORD routineThread = 0;
    auto routine = [](LPVOID) WINAPI -> DWORD {
        routineThread = GetCurrentThreadId();
        return 0;
    };
    HANDLE thread = CreateThread(nullptr, 0, routine, nullptr, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(WaitForSingleObject(thread, 30000), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(thread));
    ASSERT_EQ(entryCalls.size(), 3u);
    EXPECT_EQ(entryCalls[1].reason, DLL_THREAD_ATTACH);
    EXPECT_EQ(entryCalls[2].reason, DLL_THREAD_DETACH);
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(entryCalls[i].threadId, routineThread);
        EXPECT_EQ(entryCalls[i].instance, h);
        EXPECT_EQ(entryCalls[i].reserved, nullptr);
    }
    EXPECT_TRUE(FreeLibrary(h));
}
