// The platform stand-in reports what each call answered and which module
// made it (CeSetOutcomeObserver); the calls of the program itself and of
// the platform are left out.
#include "host/home/module_calls.h"

#include "host/common/text.h"

#include <ceplatform/observer.h>

namespace home {

namespace {

// Registers one callback with the platform, which turns a reported outcome into an ObservedCall
// and hands it straight to ModuleCalls::Note. Observe passes the object itself as the callback's
// context, so the object must outlive the registration; Stop ends it, and the destructor calls
// Stop.
std::string ModuleName(HMODULE module) {
    WCHAR path[1024] = {};
    if (!GetModuleFileNameW(module, path, 1024)) return "a module";
    std::string full = Utf8(path);
    return full.substr(full.find_last_of('/') + 1);
}

void Observed(const CeCallOutcome* outcome, void* context) {
    // GetModuleHandleW(NULL) is the program's own executable. Its calls, and those with no known
    // caller, are dropped before a name is looked up.
    if (!outcome->caller || outcome->caller == GetModuleHandleW(NULL)) return;
    ObservedCall call;
    switch (outcome->call) {
    case CeCallFindWindow: call.kind = ModuleCall::Look; break;
    case CeCallPostMessage: call.kind = ModuleCall::Post; break;
    case CeCallSendMessage: call.kind = ModuleCall::Send; break;
    case CeCallShellExecute: call.kind = ModuleCall::Launch; break;
    default: return;
    }
    call.module = ModuleName(outcome->caller);
    call.window = outcome->window;
    call.windowValue = outcome->window.value;
    call.message = outcome->message;
    call.wParam = outcome->wParam;
    call.lParam = outcome->lParam;
    call.className = outcome->className;
    call.windowName = outcome->windowName;
    call.verb = outcome->verb;
    call.file = outcome->file;
    call.result = outcome->result;
    call.error = outcome->error;
    static_cast<ModuleCalls*>(context)->Note(call);
}

} // namespace

bool ModuleCalls::Observe(const std::string&, std::string*) {
    CeSetOutcomeObserver(Observed, this);
    observing_ = true;
    return true;
}

void ModuleCalls::Stop() {
    // Cleared only if this object had set it, so destroying one that never observed does not
    // remove another's observer.
    if (observing_) CeSetOutcomeObserver(nullptr, nullptr);
    observing_ = false;
}

} // namespace home
