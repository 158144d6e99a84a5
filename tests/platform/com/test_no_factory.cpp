// A module that an in-process server registration names but that exports no
// DllGetClassObject.
#include <windows.h>

EXTERN_C BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

EXTERN_C HRESULT STDAPICALLTYPE DllCanUnloadNow() { return S_OK; }
