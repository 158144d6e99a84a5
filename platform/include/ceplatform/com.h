// The platform's own COM classes, and what COM holds loaded (for tests and
// the host programs).
//
// CoGetClassObject and CoCreateInstance look a class identifier up among the
// built-in classes first, then under
// HKEY_CLASSES_ROOT\CLSID\{...}\InprocServer32, whose default value names the
// module to load. A service registers its class with the function that hands
// out its class objects; that function has the shape of a module's
// DllGetClassObject and is called for every request.
//
// Every COM call works on every thread, whether or not the thread called
// CoInitialize or CoInitializeEx; those only keep their per-thread count.
#pragma once

#include "../objbase.h"

// Registers `getClassObject` for `clsid`, replacing an earlier registration
// of the same class: S_OK, or E_INVALIDARG for a null function.
EXTERN_C HRESULT WINAPI CeRegisterBuiltinClass(REFCLSID clsid, LPFNGETCLASSOBJECT getClassObject);
// Removes the built-in class: S_OK, or S_FALSE when it was not registered.
EXTERN_C HRESULT WINAPI CeRevokeBuiltinClass(REFCLSID clsid);
// The number of in-process server modules that COM holds loaded. Each one is
// loaded once, by its first class object request, and freed by
// CoFreeUnusedLibraries once its DllCanUnloadNow answers S_OK.
EXTERN_C UINT WINAPI CeLoadedServerCount();
// The number of live objects of the built-in classes (the XML DOM's
// documents, nodes, node lists, attribute maps and parse errors), so that
// tests can show that every reference was given back.
EXTERN_C UINT WINAPI CeComObjectCount();
