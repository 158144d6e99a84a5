#include "host/regsvr/module_registration.h"

#include "host/common/text.h"

#include <cstdio>

namespace {

typedef HRESULT(STDAPICALLTYPE* ServerEntry)();

std::string Hex(HRESULT value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

} // namespace

RegistrationOutcome RegisterModule(const std::string& path, bool unregister) {
    const char* entryName = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    RegistrationOutcome outcome;
    WideText widePath = Wide(path);
    HMODULE module = widePath.empty() ? NULL : LoadLibraryW(widePath.c_str());
    if (!module) {
        outcome.status = RegistrationCannotLoad;
        outcome.message = "cannot load the module " + path + " (error " + std::to_string(GetLastError()) + ")";
        return outcome;
    }
    ServerEntry entry = reinterpret_cast<ServerEntry>(reinterpret_cast<void (*)()>(GetProcAddress(module, entryName)));
    if (!entry) {
        outcome.status = RegistrationNoEntryPoint;
        outcome.message = path + " was loaded, but the entry point " + entryName + " was not found";
    } else {
        outcome.result = entry();
        if (SUCCEEDED(outcome.result)) {
            outcome.message = std::string(entryName) + " in " + path + " succeeded";
        } else {
            outcome.status = RegistrationCallFailed;
            outcome.message = std::string(entryName) + " in " + path + " failed with " + Hex(outcome.result);
        }
    }
    FreeLibrary(module);
    return outcome;
}
