// Windows tells a program nothing of the calls that a module in it makes:
// the module's imports of the calls the trace shows are pointed at wrappers
// here, which make the call and report it.
#include "host/home/module_calls.h"

#include "host/common/text.h"

#include <shellapi.h>

#include <atomic>
#include <cstdint>

namespace home {

namespace {

// Points a module's import slots for four system calls at wrappers of the same signatures, so that
// its calls pass through here on their way to the system. Each wrapper makes the real call first,
// describes it in an ObservedCall and gives it to Tell, which reports to the ModuleCalls in
// theCalls, if there is one. The wrappers are plain functions with no object to hold, hence these
// process-wide variables: one observer and one module at a time. Observe redirects and then fills
// them; Stop clears theCalls before it releases the module.
std::atomic<ModuleCalls*> theCalls{nullptr};
std::string theModuleName;
HMODULE theModule = NULL;

void Tell(ObservedCall& call, DWORD error) {
    call.error = error;
    call.module = theModuleName;
    if (ModuleCalls* calls = theCalls.load()) calls->Note(call);
    // Reporting makes system calls of its own, such as GetWindowTextW, that can change the last
    // error; the module must find the one its own call left.
    SetLastError(error);
}

HWND WINAPI SeenFindWindow(LPCWSTR className, LPCWSTR windowName) {
    HWND found = FindWindowW(className, windowName);
    ObservedCall call;
    call.kind = ModuleCall::Look;
    call.window = found;
    call.windowValue = reinterpret_cast<std::uintptr_t>(found);
    // A window class may be given as an atom, a small number in place of a pointer. Reading that
    // as text would crash, so it is recorded as null.
    call.className = className && !IS_INTRESOURCE(className) ? className : nullptr;
    call.windowName = windowName;
    Tell(call, GetLastError());
    return found;
}

ObservedCall MessageCall(ModuleCall::Kind kind, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                         LRESULT result) {
    ObservedCall call;
    call.kind = kind;
    call.window = window;
    call.windowValue = reinterpret_cast<std::uintptr_t>(window);
    call.message = message;
    call.wParam = wParam;
    call.lParam = lParam;
    call.result = result;
    return call;
}

BOOL WINAPI SeenPostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    BOOL posted = PostMessageW(window, message, wParam, lParam);
    ObservedCall call = MessageCall(ModuleCall::Post, window, message, wParam, lParam, posted);
    Tell(call, GetLastError());
    return posted;
}

LRESULT WINAPI SeenSendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT answer = SendMessageW(window, message, wParam, lParam);
    ObservedCall call = MessageCall(ModuleCall::Send, window, message, wParam, lParam, answer);
    Tell(call, GetLastError());
    return answer;
}

BOOL WINAPI SeenShellExecute(SHELLEXECUTEINFOW* info) {
    BOOL done = ShellExecuteExW(info);
    ObservedCall call;
    call.kind = ModuleCall::Launch;
    // cbSize tells which layout the caller filled in; lpVerb and lpFile are read only when it is
    // the one known here.
    bool readable = info && info->cbSize == sizeof(SHELLEXECUTEINFOW);
    call.verb = readable ? info->lpVerb : nullptr;
    call.file = readable ? info->lpFile : nullptr;
    call.result = done;
    Tell(call, GetLastError());
    return done;
}

// Points the module's import of `name` from `library` at `by`; false when
// the module does not import it by that name.
bool Redirect(HMODULE module, const char* library, const char* name, void* by) {
    BYTE* base = reinterpret_cast<BYTE*>(module);
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!imports.VirtualAddress) return false;
    for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name; ++d) {
        // Library names compare without regard to case, function names below with it. A descriptor
        // with no OriginalFirstThunk has no names to search and is passed over.
        if (lstrcmpiA(reinterpret_cast<const char*>(base + d->Name), library) != 0 || !d->OriginalFirstThunk) continue;
        // Once the module is loaded, FirstThunk holds addresses in place of names, so the names
        // come from OriginalFirstThunk. The two arrays run in step: a match at names[2] means that
        // slots[2] is the one to change.
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            auto* named = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (lstrcmpA(reinterpret_cast<const char*>(named->Name), name) != 0) continue;
            DWORD protection = 0;
            // The import table may be read-only, so the page is opened for the write and its
            // former protection put back afterwards.
            if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &protection))
                return false;
            slots->u1.Function = reinterpret_cast<std::uintptr_t>(by);
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
            return true;
        }
    }
    return false;
}

} // namespace

bool ModuleCalls::Observe(const std::string& module, std::string* why) {
    HMODULE loaded = LoadLibraryW(Wide(module).c_str());
    if (!loaded) {
        *why = "the module's calls to the system are not traced: " + module + " cannot be loaded here";
        return false;
    }
    // The results are added, not joined with ||, so that each Redirect runs. A module that imports
    // just FindWindowW and PostMessageW from user32.dll gives 2.
    int redirected = Redirect(loaded, "user32.dll", "FindWindowW", reinterpret_cast<void*>(SeenFindWindow)) +
                     Redirect(loaded, "user32.dll", "PostMessageW", reinterpret_cast<void*>(SeenPostMessage)) +
                     Redirect(loaded, "user32.dll", "SendMessageW", reinterpret_cast<void*>(SeenSendMessage)) +
                     Redirect(loaded, "shell32.dll", "ShellExecuteExW", reinterpret_cast<void*>(SeenShellExecute));
    // The CE build imports them from coredll.dll, ShellExecuteEx by CE's name.
    redirected += Redirect(loaded, "coredll.dll", "FindWindowW", reinterpret_cast<void*>(SeenFindWindow)) +
                  Redirect(loaded, "coredll.dll", "PostMessageW", reinterpret_cast<void*>(SeenPostMessage)) +
                  Redirect(loaded, "coredll.dll", "SendMessageW", reinterpret_cast<void*>(SeenSendMessage)) +
                  Redirect(loaded, "coredll.dll", "ShellExecuteEx", reinterpret_cast<void*>(SeenShellExecute));
    if (redirected == 0) {
        FreeLibrary(loaded);
        *why = "the module's calls to the system are not traced: " + module +
               " imports none of FindWindowW, PostMessageW, SendMessageW and ShellExecuteExW by name";
        return false;
    }
    std::string name = module.substr(module.find_last_of("/\\") + 1);
    theModuleName = name;
    theModule = loaded;
    // Set after theModuleName, which Tell reads for a call on any thread as soon as this is not
    // null. Until here, redirected calls go through unreported.
    theCalls = this;
    observing_ = true;
    return true;
}

void ModuleCalls::Stop() {
    if (!observing_) return;
    // The wrappers stay where the imports point, and pass calls on unseen.
    theCalls = nullptr;
    // Gives back the reference that LoadLibraryW took in Observe; the module stays loaded while
    // others hold one.
    FreeLibrary(theModule);
    theModule = NULL;
    observing_ = false;
}

} // namespace home
