// The process's registry: one store, opened on first use from the configured
// location (location.h), and the table of open key handles. One lock
// serialises the calls that use the store.
#pragma once

#include "registry/handle_table.h"
#include "registry/store.h"

#include <windows.h>

#include <memory>
#include <mutex>

namespace ce::registry {

struct Session {
    std::mutex lock;
    std::unique_ptr<Store> store; // null until opened
    HandleTable handles;
};

// The one session of the process; it lives until the process ends.
Session& TheSession();

// Opens the session's store when it is not open. The caller holds the lock.
LONG OpenStore(Session& session);

// The key row of a predefined root, or of an open handle; false for any
// other handle.
bool ResolveKey(Session& session, HKEY handle, std::int64_t& key);

bool IsRootHandle(HKEY handle);

// The handle to give out for a key opened from base: base itself when it is
// a root and no subkey was named, otherwise a new handle.
LONG HandOut(Session& session, HKEY base, bool sameKey, std::int64_t key, HKEY& out);

// Runs call(session, store, key) under the lock, with handle resolved to its
// key row and the store open. ERROR_INVALID_HANDLE for a handle that is not
// a root and not open, the open's failure when the store cannot be opened.
template <class Call>
LONG WithKey(HKEY handle, Call&& call) {
    Session& session = TheSession();
    std::lock_guard<std::mutex> guard(session.lock);
    std::int64_t key;
    if (!ResolveKey(session, handle, key)) return ERROR_INVALID_HANDLE;
    if (LONG error = OpenStore(session)) return error;
    return call(session, *session.store, key);
}

} // namespace ce::registry
