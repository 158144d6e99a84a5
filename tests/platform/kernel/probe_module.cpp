// A test module: its entry point reports each call, with the calling thread
// and whether the module could already find itself by name.
#include <windows.h>
#include <shellapi.h>

#include <cstdint>

// The module's own file name, given by the build as a narrow literal.
#define PROBE_WIDE_TEXT(text) TEXT(text)
#define PROBE_FILE_NAME PROBE_WIDE_TEXT(PROBE_FILE)

// Exported by the test program.
using ProbeRecord = void (*)(HINSTANCE instance, DWORD reason, LPVOID reserved, DWORD threadId, bool foundItself);

EXTERN_C BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    auto record = reinterpret_cast<ProbeRecord>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(nullptr), "KernelProbeRecord")));
    if (record) record(instance, reason, reserved, GetCurrentThreadId(), GetModuleHandleW(PROBE_FILE_NAME) == instance);
#ifdef PROBE_REFUSES_ATTACH
    return reason != DLL_PROCESS_ATTACH;
#else
    return TRUE;
#endif
}

// Of the FARPROC type, so that a test calls it as GetProcAddress gives it.
EXTERN_C std::intptr_t ProbeAnswer() { return 42; }

// A thread routine that lets the module go as its last act: it drops the
// load reference that its starter took and ends without returning here.
EXTERN_C DWORD WINAPI ProbeLastThread(LPVOID parameter) {
    FreeLibraryAndExitThread(GetModuleHandleW(PROBE_FILE_NAME), 7);
}

// Calls that a host may observe with the module named as their caller. The
// count after each call keeps it from being a tail call, which would return
// straight to the module's caller.
static volatile int probeCalls;
EXTERN_C HWND ProbeFindWindow(LPCWSTR title) {
    HWND found = FindWindowW(NULL, title);
    probeCalls = probeCalls + 1;
    return found;
}
EXTERN_C BOOL ProbePostToThread(UINT message) {
    BOOL posted = PostMessageW(NULL, message, 1, 2);
    probeCalls = probeCalls + 1;
    return posted;
}
EXTERN_C BOOL ProbeShellExecute(LPCWSTR file) {
    SHELLEXECUTEINFO info = {};
    info.cbSize = sizeof info;
    info.lpVerb = TEXT("open");
    info.lpFile = file;
    BOOL done = ShellExecuteEx(&info);
    probeCalls = probeCalls + 1;
    return done;
}
