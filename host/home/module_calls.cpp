#include "host/home/module_calls.h"

namespace home {

ModuleCalls::~ModuleCalls() { Stop(); }

void ModuleCalls::Record(ModuleCall call) {
    std::lock_guard<std::mutex> hold(lock_);
    pending_.push_back(std::move(call));
}

void ModuleCalls::WriteRepeats() {
    if (repeats_ == 0) return;
    trace_.AddAt(last_.at, "outgoing",
                 last_.text + ", " + std::to_string(repeats_) + (repeats_ == 1 ? " more time" : " more times"),
                 {Text("module", last_.module), Text("call", last_.text.substr(0, last_.text.find('('))),
                  Number("repeats", repeats_)});
    repeats_ = 0;
}

ModuleCallTally ModuleCalls::Flush() {
    std::vector<ModuleCall> calls;
    {
        std::lock_guard<std::mutex> hold(lock_);
        calls.swap(pending_);
    }
    ModuleCallTally tally;
    for (ModuleCall& call : calls) {
        if (call.kind == ModuleCall::FindWindow) {
            ++tally.looks;
            if (call.answered) ++tally.found;
        }
        if (call.kind == ModuleCall::ShellExecute) {
            tally.launch = call.text;
            tally.launched = call.answered;
        }
        if (call.text == last_.text && call.module == last_.module) {
            ++repeats_;
            last_.at = call.at;
            continue;
        }
        WriteRepeats();
        trace_.AddAt(call.at, "outgoing", call.text,
                     {Text("module", call.module), Text("call", call.text.substr(0, call.text.find('(')))});
        last_ = std::move(call);
    }
    // A count never waits for a later call: the trace tells it now.
    WriteRepeats();
    last_ = ModuleCall();
    return tally;
}

} // namespace home
