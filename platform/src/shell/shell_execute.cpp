// ShellExecuteExW: the "open" verb on a program's path or on a shell name.
#include <ceplatform/observer.h>
#include <shellapi.h>

#include "core/errors.h"
#include "observe/outcome.h"
#include "shell/arguments.h"
#include "shell/launch.h"
#include "shell/shell_names.h"
#include "utf/conversion.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

using namespace ce::shell;

// What a launch needs before it can start: the program exists and is one.
DWORD CheckProgram(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return ce::ErrorFromErrno(errno);
    if (!S_ISREG(st.st_mode) || access(path.c_str(), X_OK) != 0) return ERROR_NO_ASSOCIATION;
    return ERROR_SUCCESS;
}

// The shell's own result code for a failure.
HINSTANCE FailureCode(DWORD error) { return HINSTANCE(error < 32 ? error : SE_ERR_NOASSOC); }

// The accepted flags: the rest ask for what the stand-in has not got.
constexpr ULONG kKnownMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;

bool IsOpenVerb(LPCWSTR verb) { return !verb || !verb[0] || lstrcmpiW(verb, u"open") == 0; }

// A path is at most MAX_PATH units with its terminator ("Naming Files, Paths,
// and Namespaces"); a longer one is refused before anything is looked at.
bool PathTooLong(LPCWSTR file) { return file && file[0] != u':' && std::char_traits<WCHAR>::length(file) >= MAX_PATH; }

DWORD Prepare(const SHELLEXECUTEINFOW& info, Launch* launch) {
    if (!info.lpFile || !info.lpFile[0]) return ERROR_FILE_NOT_FOUND;
    if (!IsOpenVerb(info.lpVerb)) return ERROR_NO_ASSOCIATION;
    std::u16string file = info.lpFile;
    if (file[0] == u':') {
        ShellProgram mapped;
        if (DWORD error = LookUpShellName(file.substr(1), &mapped)) return error;
        launch->program = std::move(mapped.program);
        launch->arguments = std::move(mapped.arguments);
    } else {
        launch->program = ce::ToUtf8(std::u16string_view(file));
    }
    if (info.lpParameters) {
        for (std::string& argument : SplitArguments(ce::ToUtf8(info.lpParameters)))
            launch->arguments.push_back(std::move(argument));
    }
    if (info.lpDirectory && info.lpDirectory[0]) {
        launch->directory = ce::ToUtf8(info.lpDirectory);
        struct stat st;
        if (stat(launch->directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
    }
    return CheckProgram(launch->program);
}

} // namespace

namespace {

BOOL Execute(SHELLEXECUTEINFOW* lpExecInfo) {
    if (!lpExecInfo || lpExecInfo->cbSize != sizeof(SHELLEXECUTEINFOW) || (lpExecInfo->fMask & ~kKnownMask) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    lpExecInfo->hProcess = NULL;
    if (PathTooLong(lpExecInfo->lpFile)) {
        // As Wine answers: the path is not found, the shell's code is "file not found".
        lpExecInfo->hInstApp = HINSTANCE(SE_ERR_FNF);
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    Launch launch;
    DWORD error = Prepare(*lpExecInfo, &launch);
    if (error == ERROR_SUCCESS) {
        bool wantProcess = (lpExecInfo->fMask & SEE_MASK_NOCLOSEPROCESS) != 0;
        error = StartProgram(launch, wantProcess ? &lpExecInfo->hProcess : nullptr);
    }
    if (error != ERROR_SUCCESS) {
        lpExecInfo->hInstApp = FailureCode(error);
        SetLastError(error);
        return FALSE;
    }
    // Success is any code above 32.
    lpExecInfo->hInstApp = HINSTANCE(42u);
    return TRUE;
}

} // namespace

EXTERN_C BOOL WINAPI ShellExecuteExW(SHELLEXECUTEINFOW* lpExecInfo) {
    CeReportCall(CeCallShellExecute, 0);
    BOOL done = Execute(lpExecInfo);
    if (ce::observe::OutcomesObserved()) {
        CeCallOutcome outcome{};
        outcome.call = CeCallShellExecute;
        bool readable = lpExecInfo && lpExecInfo->cbSize == sizeof(SHELLEXECUTEINFOW);
        outcome.verb = readable ? lpExecInfo->lpVerb : nullptr;
        outcome.file = readable ? lpExecInfo->lpFile : nullptr;
        outcome.result = done;
        ce::observe::ReportOutcome(outcome, __builtin_return_address(0));
    }
    return done;
}
