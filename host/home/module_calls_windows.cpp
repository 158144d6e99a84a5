// On Windows the system tells a program nothing of the calls that a module
// in it makes; the trace of the Windows build goes without them.
#include "host/home/module_calls.h"

namespace home {

bool ModuleCalls::Observe(std::string* why) {
    *why = "the module's own calls to the system (FindWindowW, PostMessageW, SendMessageW, ShellExecuteEx) are "
           "traced on the platform stand-in only";
    return false;
}

void ModuleCalls::Stop() {}

} // namespace home
