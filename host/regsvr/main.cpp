// qtp-regsvr: registers or unregisters an in-process server by its path.
//
//   qtp-regsvr [/u] [/s] MODULE
//
// Switches are one letter after '/' or '-', in either case; anything longer
// is the module's path.
// /u unregisters, /s prints nothing. Exit status: 0 done, 1 bad arguments,
// 3 the module cannot be loaded, 4 the entry point is missing, 5 the call
// failed.
#include <windows.h>
#include <ole2.h>

#include "host/regsvr/module_registration.h"

#include <cstdio>
#include <cctype>
#include <cstring>
#include <string>

namespace {

const char kUsage[] =
    "usage: qtp-regsvr [/u] [/s] MODULE\n"
    "  Calls DllRegisterServer of MODULE (DllUnregisterServer with /u).\n"
    "  /u  unregister\n"
    "  /s  silent: print nothing, the exit status tells\n"
    "  Exit status: 0 done, 1 bad arguments, 3 the module cannot be loaded,\n"
    "  4 the entry point is missing, 5 the call failed.\n";

bool IsSwitch(const char* argument, char letter) {
    return (argument[0] == '/' || argument[0] == '-') &&
           std::tolower(static_cast<unsigned char>(argument[1])) == letter && argument[2] == '\0';
}

} // namespace

int main(int argc, char** argv) {
    bool unregister = false;
    bool silent = false;
    std::string module;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (IsSwitch(argument, 'u')) {
            unregister = true;
        } else if (IsSwitch(argument, 's')) {
            silent = true;
        } else if (std::strcmp(argument, "--help") == 0 || IsSwitch(argument, '?') || IsSwitch(argument, 'h')) {
            std::fputs(kUsage, stdout);
            return RegistrationDone;
        } else if ((argument[0] == '/' || argument[0] == '-') && argument[1] != '\0' && argument[2] == '\0') {
            // A switch is one letter; a longer argument is a path, which on
            // this system may begin with '/'.
            std::fprintf(stderr, "qtp-regsvr: unknown option %s\n%s", argument, kUsage);
            return RegistrationBadArguments;
        } else if (!module.empty()) {
            std::fprintf(stderr, "qtp-regsvr: one module at a time (%s and %s given)\n%s", module.c_str(), argument,
                         kUsage);
            return RegistrationBadArguments;
        } else {
            module = argument;
        }
    }
    if (module.empty()) {
        std::fprintf(stderr, "qtp-regsvr: no module given\n%s", kUsage);
        return RegistrationBadArguments;
    }
    CoInitialize(nullptr);
    RegistrationOutcome outcome = RegisterModule(module, unregister);
    CoUninitialize();
    if (!silent)
        std::fprintf(outcome.status == RegistrationDone ? stdout : stderr, "qtp-regsvr: %s\n", outcome.message.c_str());
    return outcome.status;
}
