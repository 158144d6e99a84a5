// The functions that the module exports by name: those of an in-process COM
// server.
#pragma once

#include <windows.h>
#include <ole2.h>

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out);
STDAPI DllCanUnloadNow();
STDAPI DllRegisterServer();
STDAPI DllUnregisterServer();
