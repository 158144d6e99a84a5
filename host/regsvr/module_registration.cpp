/*
 * Loads a module, calls one of its two registration entry points and frees it, turning each step's
 * result into a status and a message. A step that fails skips those after it, except that a loaded
 * module is still freed.
 */
#include "host/regsvr/module_registration.h"

#include "host/common/hresult_text.h"
#include "host/regsvr/module_loader.h"

namespace {

typedef HRESULT(STDAPICALLTYPE* ServerEntry)();

} // namespace

RegistrationOutcome RegisterModule(const std::string& path, bool unregister) {
    const char* entryName = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    RegistrationOutcome outcome;
    WideText widePath = Wide(path);
    // These values stand for an empty path, which is not passed to LoadModule; otherwise a failing
    // load overwrites both.
    std::string reason = "an empty path";
    DWORD error = ERROR_INVALID_PARAMETER;
    HMODULE module = widePath.empty() ? NULL : LoadModule(widePath, &reason, &error);
    if (!module) {
        outcome.status = RegistrationCannotLoad;
        outcome.message = "cannot load the module " + path + ": " + reason + " (error " + std::to_string(error) + ")";
        return outcome;
    }
    ServerEntry entry = reinterpret_cast<ServerEntry>(reinterpret_cast<void (*)()>(GetProcAddress(module, entryName)));
    if (!entry) {
        outcome.status = RegistrationNoEntryPoint;
        outcome.message = path + " was loaded, but the entry point " + entryName + " was not found";
    } else {
        outcome.result = entry();
        // Success codes other than S_OK, such as S_FALSE, count too; status then keeps its
        // default, RegistrationDone.
        if (SUCCEEDED(outcome.result)) {
            outcome.message = std::string(entryName) + " in " + path + " succeeded; it wrote into " + RegistryWritten();
        } else {
            outcome.status = RegistrationCallFailed;
            outcome.message = std::string(entryName) + " in " + path + " failed with " +
                              HResultNameAndValue(outcome.result) + "; " + RegistryWritten() +
                              " may hold part of its work";
        }
    }
    // Freed only here, since entry points into the module's code.
    FreeLibrary(module);
    return outcome;
}
