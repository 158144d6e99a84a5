// Platform extension for tests and the host: the registry's store.
#pragma once

#include <windef.h>

// Closes the process's registry, with every open key handle, and opens it
// again from CE_REGISTRY_PATH (or the default location when that is unset),
// as read now. Answers ERROR_SUCCESS, or the error that opening gave; a file
// that is not a usable registry is left as it is.
EXTERN_C LONG WINAPI CeRegistryReopen();
