// Registering and unregistering an in-process server by its path, as the
// platform's registration tool does: load the module, call its
// DllRegisterServer (or DllUnregisterServer), free it again.
#pragma once

#include <windows.h>

#include <string>

enum RegistrationStatus {
    RegistrationDone = 0,
    RegistrationBadArguments = 1,
    RegistrationCannotLoad = 3,
    RegistrationNoEntryPoint = 4,
    RegistrationCallFailed = 5,
};

struct RegistrationOutcome {
    RegistrationStatus status = RegistrationDone;
    HRESULT result = S_OK; // what the entry point answered, when it was called
    std::string message;   // one sentence naming the module and what happened
};

// `path` is UTF-8. COM must be initialised on the calling thread.
RegistrationOutcome RegisterModule(const std::string& path, bool unregister);
