// The stand-in's own side of modules: the program's file is the Linux
// executable, and the call observer names the module that made a call.
#include "platform/kernel/probe_record.h"

#include <ceplatform/observer.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace kernel_test;

TEST_F(Modules, TheProgramIsTheNullModule) {
    HMODULE program = GetModuleHandleW(nullptr);
    ASSERT_NE(program, nullptr);
    const fs::path exePath = fs::read_symlink("/proc/self/exe");
    const WText exe = Wide(exePath.string());
    WCHAR buffer[MAX_PATH + 1];
    ASSERT_EQ(GetModuleFileNameW(nullptr, buffer, MAX_PATH + 1), exe.size());
    EXPECT_EQ(WText(buffer), exe);
    EXPECT_EQ(GetModuleFileNameW(program, buffer, MAX_PATH + 1), exe.size());
    EXPECT_EQ(GetModuleHandleW(Wide(exePath.filename().string() + ".").c_str()), program);
    // The program's file name has no extension; the trailing dot keeps ".dll" off.
    EXPECT_EQ(LoadLibraryW((exe + TEXT(".")).c_str()), program) << "loading the program gives its own handle";
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(nullptr, "KernelProbeRecord")),
              reinterpret_cast<void*>(&KernelProbeRecord));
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
    std::vector<WText> texts;
    CeSetOutcomeObserver(
        [](const CeCallOutcome* outcome, void* context) {
            static_cast<std::vector<CeCallOutcome>*>(context)->push_back(*outcome);
            SetLastError(kSentinelError); // an observer cannot spoil the caller's last error
        },
        &seen);
    EXPECT_EQ(find(TEXT("No Such Window")), nullptr);
    texts.push_back(seen.back().windowName);
    EXPECT_TRUE(post(WM_USER + 7));
    SetLastError(0);
    EXPECT_FALSE(shell(TEXT("/no/such/program")));
    DWORD shellError = GetLastError();
    texts.push_back(seen.back().file);
    EXPECT_EQ(FindWindowW(nullptr, TEXT("Another Title")), nullptr);
    CeSetOutcomeObserver(nullptr, nullptr);
    EXPECT_EQ(FindWindowW(nullptr, TEXT("Unobserved")), nullptr);

    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].call, CeCallFindWindow);
    EXPECT_EQ(seen[0].caller, h);
    EXPECT_EQ(texts[0], TEXT("No Such Window"));
    EXPECT_EQ(seen[1].call, CeCallPostMessage);
    EXPECT_EQ(seen[1].caller, h);
    EXPECT_EQ(seen[1].message, static_cast<UINT>(WM_USER + 7));
    EXPECT_EQ(seen[1].wParam, 1u);
    EXPECT_EQ(seen[1].lParam, 2);
    EXPECT_EQ(seen[1].result, TRUE);
    EXPECT_EQ(seen[2].call, CeCallShellExecute);
    EXPECT_EQ(seen[2].caller, h);
    EXPECT_EQ(texts[1], TEXT("/no/such/program"));
    EXPECT_EQ(seen[2].result, FALSE);
    EXPECT_NE(seen[2].error, 0u);
    EXPECT_EQ(shellError, seen[2].error);
    EXPECT_EQ(seen[3].caller, GetModuleHandleW(nullptr));
    MSG message;
    while (PeekMessageW(&message, NULL, 0, 0, PM_REMOVE)) {
    }
    FreeLibrary(h);
}
