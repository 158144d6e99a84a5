// What the test modules' entry points report, and the module tests' fixture:
// KernelProbeRecord is exported by the test program, and the modules find it
// through GetProcAddress on the program's own handle.
#pragma once

#include "support/wtext.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kernel_test {

struct EntryCall {
    HINSTANCE instance;
    DWORD reason;
    LPVOID reserved;
    DWORD threadId;
    bool foundItself;
};

// Every entry-point call since the test began.
extern std::vector<EntryCall> entryCalls;

constexpr DWORD kSentinelError = 0xDEADBEEF;
constexpr WCHAR kSentinelUnit = 0xAAAA;

// The build paths are ASCII.
inline WText Wide(const std::string& s) { return WText(s.begin(), s.end()); }

inline const WText probePath = Wide(KERNEL_PROBE_PATH);
inline const WText refusingProbePath = Wide(KERNEL_PROBE_REFUSES_PATH);

class Modules : public ::testing::Test {
protected:
    void SetUp() override { entryCalls.clear(); }

    void TearDown() override {
        // Whatever a failed test left loaded goes, so the next test starts clean.
        while (HMODULE h = GetModuleHandleW(TEXT("kernel_probe.dll"))) FreeLibrary(h);
    }
};

} // namespace kernel_test

#ifdef _WIN32
#define KERNEL_TEST_EXPORT __declspec(dllexport)
#else
#define KERNEL_TEST_EXPORT __attribute__((visibility("default")))
#endif

EXTERN_C KERNEL_TEST_EXPORT void KernelProbeRecord(HINSTANCE instance, DWORD reason, LPVOID reserved, DWORD threadId,
                                                   bool foundItself);
