// The shell: starting programs by file name or by shell name.
#pragma once

#include "windef.h"

// fMask
#define SEE_MASK_DEFAULT 0x00000000
#define SEE_MASK_NOCLOSEPROCESS 0x00000040
#define SEE_MASK_NOASYNC 0x00000100
#define SEE_MASK_FLAG_DDEWAIT 0x00000100
#define SEE_MASK_FLAG_NO_UI 0x00000400

// hInstApp after a failure; after a success it is greater than 32.
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31

typedef struct _SHELLEXECUTEINFOW {
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCWSTR lpVerb;
    LPCWSTR lpFile;
    LPCWSTR lpParameters;
    LPCWSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp;
    LPVOID lpIDList;
    LPCWSTR lpClass;
    HKEY hkeyClass;
    DWORD dwHotKey;
    HANDLE hIcon;
    HANDLE hProcess;
} SHELLEXECUTEINFOW, *LPSHELLEXECUTEINFOW;

typedef SHELLEXECUTEINFOW SHELLEXECUTEINFO;
typedef LPSHELLEXECUTEINFOW LPSHELLEXECUTEINFO;

// The verb is "open" (or null). lpFile is the path of a program, or a shell
// name ":NAME" that HKEY_LOCAL_MACHINE\Software\Quillon\ShellNames\NAME maps
// to a program ("Program", REG_SZ) and its first arguments ("Arguments",
// REG_SZ split like lpParameters, or REG_MULTI_SZ one argument per text).
// lpParameters follow them, split at spaces outside double quotes. The
// program is started directly, never through a command interpreter, in
// lpDirectory when given, and the call returns without waiting for it; nShow
// is not looked at (there is no screen to show a program on). A shell name
// that is not mapped, or a program that does not exist, answers FALSE with
// ERROR_FILE_NOT_FOUND; a mapping without a program, a file that is not a
// program, or another verb answers FALSE with ERROR_NO_ASSOCIATION.
EXTERN_C BOOL WINAPI ShellExecuteExW(SHELLEXECUTEINFOW* lpExecInfo);
#define ShellExecuteEx ShellExecuteExW
