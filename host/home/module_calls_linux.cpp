// The platform stand-in reports what each call answered and which module
// made it (CeSetOutcomeObserver); the calls of the program itself and of
// the platform are left out.
#include "host/home/module_calls.h"

#include "host/common/text.h"
#include "player/player_commands.h"

#include <ceplatform/observer.h>

#include <cstdio>

namespace home {

namespace {

std::string Quoted(LPCWSTR text) { return text ? "\"" + Utf8(text) + "\"" : "NULL"; }

std::string Hex(unsigned long long value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%08llX", value);
    return text;
}

std::string WindowText(HWND window) {
    if (!window) return "NULL";
    WCHAR title[128] = {};
    GetWindowTextW(window, title, 128);
    return Hex(window.value) + (title[0] ? " " + Quoted(title) : "");
}

std::string MessageText(UINT message, WPARAM wParam, LPARAM lParam) {
    std::string name;
    switch (message) {
    case WM_COMMAND:
        name = "WM_COMMAND " + std::to_string(wParam);
        if (wParam == PlayerCommandPlayPause) name += " play/pause";
        if (wParam == PlayerCommandNextTrack) name += " next track";
        if (wParam == PlayerCommandPreviousTrack) name += " previous track";
        break;
    case WM_CLOSE: name = "WM_CLOSE " + std::to_string(wParam); break;
    case WM_EXITMENULOOP: name = "WM_EXITMENULOOP " + std::to_string(wParam); break;
    default: name = "message " + Hex(message) + " " + std::to_string(wParam); break;
    }
    return name + ", " + std::to_string(lParam);
}

std::string ModuleName(HMODULE module) {
    WCHAR path[1024] = {};
    if (!GetModuleFileNameW(module, path, 1024)) return "a module";
    std::string full = Utf8(path);
    return full.substr(full.find_last_of('/') + 1);
}

void Observed(const CeCallOutcome* outcome, void* context) {
    if (!outcome->caller || outcome->caller == GetModuleHandleW(NULL)) return;
    ModuleCalls* calls = static_cast<ModuleCalls*>(context);
    ModuleCall call;
    call.module = ModuleName(outcome->caller);
    std::string error = outcome->error ? ", error " + std::to_string(outcome->error) : "";
    switch (outcome->call) {
    case CeCallFindWindow:
        call.kind = ModuleCall::FindWindow;
        call.answered = outcome->window != NULL;
        call.subject = outcome->windowName ? Utf8(outcome->windowName) : "";
        call.text = "FindWindowW(" + Quoted(outcome->className) + ", " + Quoted(outcome->windowName) + ") -> " +
                    WindowText(outcome->window);
        break;
    case CeCallPostMessage:
    case CeCallSendMessage: {
        bool post = outcome->call == CeCallPostMessage;
        call.kind = post ? ModuleCall::PostMessage : ModuleCall::SendMessage;
        call.answered = outcome->result != 0;
        call.text = std::string(post ? "PostMessageW(" : "SendMessageW(") + WindowText(outcome->window) + ", " +
                    MessageText(outcome->message, outcome->wParam, outcome->lParam) + ") -> " +
                    (post ? (outcome->result ? "TRUE" : "FALSE" + error) : std::to_string(outcome->result));
        break;
    }
    case CeCallShellExecute:
        call.kind = ModuleCall::ShellExecute;
        call.answered = outcome->result != 0;
        call.subject = outcome->file ? Utf8(outcome->file) : "";
        call.text = "ShellExecuteEx(" + (outcome->verb ? Utf8(outcome->verb) : std::string("NULL")) + ", " +
                    Quoted(outcome->file) + ") -> " + (outcome->result ? "TRUE" : "FALSE" + error);
        break;
    default: return;
    }
    call.at = calls->Now();
    calls->Record(std::move(call));
}

} // namespace

bool ModuleCalls::Observe(std::string*) {
    CeSetOutcomeObserver(Observed, this);
    observing_ = true;
    return true;
}

void ModuleCalls::Stop() {
    if (observing_) CeSetOutcomeObserver(nullptr, nullptr);
    observing_ = false;
}

} // namespace home
