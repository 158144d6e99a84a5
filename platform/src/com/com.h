// What the COM calls share: the two places a class object comes from.
#pragma once

#include <objbase.h>

namespace ce::com {

// The class object of a built-in class. False when `clsid` is not built in;
// otherwise `hr` is the registered function's answer.
bool GetBuiltinClassObject(REFCLSID clsid, REFIID riid, void** ppv, HRESULT& hr);

// The class object of a class registered under HKEY_CLASSES_ROOT, from its
// in-process server module, which is loaded on first use and kept.
// REGDB_E_CLASSNOTREG when the registry names no module, CO_E_DLLNOTFOUND
// when the module is not there, CO_E_ERRORINDLL when it cannot be loaded or
// has no DllGetClassObject; otherwise the module's answer.
HRESULT GetServerClassObject(REFCLSID clsid, REFIID riid, void** ppv);

// The thread's COM has closed: the server modules that it loaded are let go,
// whatever their DllCanUnloadNow would answer.
void FreeThreadServers(DWORD thread);

// Whether the calling thread has initialised COM: without, the calls that
// make objects answer CO_E_NOTINITIALIZED, as Win32 does.
bool ThreadInitialisedCom();

} // namespace ce::com

namespace ce::xml {
// The class object of the XML DOM's document class (CLSID_DOMDocument).
HRESULT STDAPICALLTYPE DocumentClassObject(REFCLSID clsid, REFIID riid, void** ppv);
} // namespace ce::xml

namespace ce::com {

// One member of every object of a built-in class: the object counts as live
// from its construction to its destruction (CeComObjectCount).
class LiveObject {
public:
    LiveObject();
    ~LiveObject();
    LiveObject(const LiveObject&) = delete;
    LiveObject& operator=(const LiveObject&) = delete;
};

} // namespace ce::com
