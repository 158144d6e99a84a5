// A test module: its entry point reports each call, with the calling thread
// and whether the module could already find itself by name.
#include <windows.h>

// Exported by the test program.
EXTERN_C void KernelProbeRecord(HINSTANCE instance, DWORD reason, LPVOID reserved, DWORD threadId, bool foundItself);

EXTERN_C BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    KernelProbeRecord(instance, reason, reserved, GetCurrentThreadId(), GetModuleHandleW(PROBE_FILE_NAME) == instance);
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
