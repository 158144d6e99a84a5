// Platform extension for tests and the host: the registry's store.
#pragma once

#include <windef.h>

// Closes the process's registry, with every open key handle, and opens it
// again from CE_REGISTRY_PATH (or the default location when that is unset),
// as read now. Answers ERROR_SUCCESS, or the error that opening gave; a file
// that is not a usable registry is left as it is.
EXTERN_C LONG WINAPI CeRegistryReopen();

// The file of the process's registry in UTF-8 (":memory:" for a private
// in-memory one): the one open now, or else the one that CE_REGISTRY_PATH or
// the default location names. Copies it with its terminator when it fits in
// size bytes; answers its length without the terminator, 0 when there is no
// location at all (no CE_REGISTRY_PATH and no home directory).
EXTERN_C DWORD WINAPI CeRegistryFile(char* buffer, DWORD size);
