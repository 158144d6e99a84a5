/*
 * Maps errno values, SQLite result codes and libxml2 codes to Win32 error numbers or HRESULTs
 * through switch tables, and keeps one last-error value for each thread. The mapping functions
 * only return their result. A caller that wants GetLastError to report it has to hand it to
 * SetLastError. Codes without a case become a general failure, so an unfamiliar failure is not
 * taken for success.
 */
#include "errors.h"

#include <cerrno>

#include <libxml/xmlerror.h>
#include <sqlite3.h>

namespace {
// A thread starts at ERROR_SUCCESS, and a failure on one thread leaves the value of the others
// alone.
thread_local DWORD lastError = ERROR_SUCCESS;
}

EXTERN_C DWORD WINAPI GetLastError() { return lastError; }
EXTERN_C void WINAPI SetLastError(DWORD error) { lastError = error; }

namespace ce {

DWORD ErrorFromErrno(int err) {
    switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENOSPC: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOEXEC: return ERROR_BAD_EXE_FORMAT;
    case EBUSY: return ERROR_BUSY;
    case EPIPE: return ERROR_BROKEN_PIPE;
    case ETIMEDOUT: return ERROR_TIMEOUT;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOSYS: return ERROR_CALL_NOT_IMPLEMENTED;
    default: return ERROR_GEN_FAILURE;
    }
}

LONG ErrorFromSqlite(int code) {
    // Extended codes carry the primary code in their low byte: SQLITE_IOERR_NOMEM is 3082 (0xC0A),
    // which masks to 10, SQLITE_IOERR.
    switch (code & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE: return ERROR_SUCCESS;
    case SQLITE_NOTADB: return ERROR_NOT_REGISTRY_FILE;
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT: return ERROR_REGISTRY_CORRUPT;
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_AUTH: return ERROR_ACCESS_DENIED;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_PROTOCOL: return ERROR_BUSY;
    case SQLITE_NOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    // Compares the unmasked code, since the mask has removed what tells lack of memory from other
    // I/O errors.
    case SQLITE_IOERR: return code == SQLITE_IOERR_NOMEM ? ERROR_NOT_ENOUGH_MEMORY : ERROR_REGISTRY_IO_FAILED;
    case SQLITE_FULL: return ERROR_DISK_FULL;
    case SQLITE_CANTOPEN: return ERROR_CANTOPEN;
    case SQLITE_TOOBIG: return ERROR_INVALID_PARAMETER;
    default: return ERROR_GEN_FAILURE;
    }
}

// A DOM tells only "failed" for a document it cannot read or parse, and for
// a selection it cannot make; lack of memory is the one cause it names.
HRESULT HresultFromXmlError(int code) {
    switch (code) {
    case XML_ERR_OK: return S_OK;
    case XML_ERR_NO_MEMORY:
    case XML_XPATH_MEMORY_ERROR: return E_OUTOFMEMORY;
    default: return E_FAIL;
    }
}

// Zero stays S_OK; ERROR_ACCESS_DENIED (5) becomes 0x80070005.
HRESULT HresultFromError(DWORD error) { return HRESULT_FROM_WIN32(error); }

} // namespace ce
