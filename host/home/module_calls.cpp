/*
 * Puts each observed system call into one line of text and queues it, from whatever thread made
 * it, until Flush writes the queue into the trace. Note builds the text and Record appends it
 * under lock_; Flush takes the whole queue in one swap, folds neighbouring equal calls into a
 * count and tallies finds and launches. The lock guards pending_ alone; last_ and repeats_ belong
 * to Flush and WriteRepeats, so Flush must stay on one thread.
 */
#include "host/home/module_calls.h"

#include "contract/player_commands.h"
#include "host/common/text.h"

#include <cstdio>

namespace home {

namespace {

std::string Quoted(LPCWSTR text) { return text ? "\"" + Utf8(text) + "\"" : "NULL"; }

// Pads to at least eight digits and lets wider values grow: 0x1234 gives 0x00001234. A full 64-bit
// value needs 19 characters with its terminator, so 24 hold it.
std::string Hex(unsigned long long value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%08llX", value);
    return text;
}

std::string WindowText(const ObservedCall& call) {
    if (!call.window) return "NULL";
    WCHAR title[128] = {};
    GetWindowTextW(call.window, title, 128);
    return Hex(call.windowValue) + (title[0] ? " " + Quoted(title) : "");
}

std::string MessageText(const ObservedCall& call) {
    std::string name;
    switch (call.message) {
    case WM_COMMAND:
        name = "WM_COMMAND " + std::to_string(call.wParam);
        if (call.wParam == PlayerCommandPlayPause) name += " play/pause";
        if (call.wParam == PlayerCommandNextTrack) name += " next track";
        if (call.wParam == PlayerCommandPreviousTrack) name += " previous track";
        break;
    case WM_CLOSE: name = "WM_CLOSE " + std::to_string(call.wParam); break;
    case WM_EXITMENULOOP: name = "WM_EXITMENULOOP " + std::to_string(call.wParam); break;
    default: name = "message " + Hex(call.message) + " " + std::to_string(call.wParam); break;
    }
    return name + ", " + std::to_string(call.lParam);
}

} // namespace

void ModuleCalls::Note(const ObservedCall& observed) {
    ModuleCall call;
    call.kind = observed.kind;
    call.module = observed.module;
    std::string error = observed.error ? ", error " + std::to_string(observed.error) : "";
    switch (observed.kind) {
    case ModuleCall::Look:
        call.answered = observed.window != nullptr;
        call.text = "FindWindowW(" + Quoted(observed.className) + ", " + Quoted(observed.windowName) + ") -> " +
                    WindowText(observed);
        break;
    case ModuleCall::Post:
        call.answered = observed.result != 0;
        call.text = "PostMessageW(" + WindowText(observed) + ", " + MessageText(observed) + ") -> " +
                    (observed.result ? "TRUE" : "FALSE" + error);
        break;
    case ModuleCall::Send:
        call.answered = observed.result != 0;
        call.text = "SendMessageW(" + WindowText(observed) + ", " + MessageText(observed) + ") -> " +
                    std::to_string(observed.result);
        break;
    case ModuleCall::Launch:
        call.answered = observed.result != 0;
        call.text = "ShellExecuteEx(" + (observed.verb ? Utf8(observed.verb) : std::string("NULL")) + ", " +
                    Quoted(observed.file) + ") -> " + (observed.result ? "TRUE" : "FALSE" + error);
        break;
    }
    // Stamped here and not in Flush, so that the trace shows when the call was made, not when it
    // was written.
    call.at = trace_.Now();
    Record(std::move(call));
}

ModuleCalls::~ModuleCalls() { Stop(); }

void ModuleCalls::Record(ModuleCall call) {
    std::lock_guard<std::mutex> hold(lock_);
    pending_.push_back(std::move(call));
}

// Three equal calls in one batch give the first its own line, then one line ending in "2 more
// times" that carries the time of the third.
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
        // Held only for the swap, so a thread in Note does not wait while the trace is written.
        std::lock_guard<std::mutex> hold(lock_);
        calls.swap(pending_);
    }
    ModuleCallTally tally;
    for (ModuleCall& call : calls) {
        if (call.kind == ModuleCall::Look) {
            ++tally.looks;
            if (call.answered) ++tally.found;
        }
        if (call.kind == ModuleCall::Launch) {
            tally.launch = call.text;
            tally.launched = call.answered;
        }
        // An emptied last_ matches nothing, since Note never leaves the text empty. A repeat has
        // already been counted in the tally above.
        if (call.text == last_.text && call.module == last_.module) {
            ++repeats_;
            last_.at = call.at;
            continue;
        }
        // The count belongs to the previous call, so it must be written before the new line and
        // before last_ is replaced.
        WriteRepeats();
        trace_.AddAt(call.at, "outgoing", call.text,
                     {Text("module", call.module), Text("call", call.text.substr(0, call.text.find('(')))});
        last_ = std::move(call);
    }
    // A count never waits for a later call: the trace tells it now.
    WriteRepeats();
    // Without this, the same call in the next Flush would count as a repeat and get no line of its
    // own.
    last_ = ModuleCall();
    return tally;
}

} // namespace home
