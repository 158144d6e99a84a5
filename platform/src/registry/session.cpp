/*
 * Keeps the process's single registry session and translates between HKEY values and key ids of
 * the store. Handles are matched against the predefined roots first and then looked up in the
 * session's table, which HandOut fills. The store is opened when first needed and can be closed
 * and reopened; the code here that replaces it or reads its path holds session.lock.
 */
#include "registry/session.h"

#include "ceplatform/registry.h"
#include "registry/location.h"
#include "registry/schema.h"

#include <cstring>

namespace ce::registry {

namespace {

struct Root {
    HKEY handle;
    std::int64_t key;
};

const Root kRoots[] = {
    {HKEY_CLASSES_ROOT, kClassesRootKey},
    {HKEY_CURRENT_USER, kCurrentUserKey},
    {HKEY_LOCAL_MACHINE, kLocalMachineKey},
    {HKEY_USERS, kUsersKey},
};

// Closes the database when the process ends, so that its write-ahead log is
// folded back into the file. The session itself is never destroyed: a
// thread that still calls the registry meanwhile finds a working lock.
struct CloseAtExit {
    ~CloseAtExit() {
        Session& session = TheSession();
        std::lock_guard<std::mutex> guard(session.lock);
        session.store.reset();
    }
} closeAtExit;

} // namespace

Session& TheSession() {
    static Session* const session = new Session;
    return *session;
}

LONG OpenStore(Session& session) {
    // Does nothing when a store is open, so it can be called before each use. The caller holds
    // session.lock, as CeRegistryReopen does.
    if (session.store) return ERROR_SUCCESS;
    std::string path = RegistryPath();
    LONG error = Store::Open(path, session.store);
    if (error) ReportUnusable(path, error);
    return error;
}

bool IsRootHandle(HKEY handle) {
    for (const Root& root : kRoots) {
        if (root.handle == handle) return true;
    }
    return false;
}

bool ResolveKey(Session& session, HKEY handle, std::int64_t& key) {
    for (const Root& root : kRoots) {
        if (root.handle == handle) {
            key = root.key;
            return true;
        }
    }
    return session.handles.Find(handle, key);
}

LONG HandOut(Session& session, HKEY base, bool sameKey, std::int64_t key, HKEY& out) {
    // Only a root is returned as itself. Reopening an ordinary handle adds a second one for the
    // same key, so each can be closed separately.
    out = sameKey && IsRootHandle(base) ? base : session.handles.Add(key);
    return out ? ERROR_SUCCESS : ERROR_NOT_ENOUGH_MEMORY;
}

} // namespace ce::registry

EXTERN_C LONG WINAPI CeRegistryReopen() {
    using namespace ce::registry;
    Session& session = TheSession();
    std::lock_guard<std::mutex> guard(session.lock);
    // Open handles carry key ids of the old store, which could name other keys in the new one.
    session.handles.Clear();
    session.store.reset();
    return OpenStore(session);
}

EXTERN_C DWORD WINAPI CeRegistryFile(char* buffer, DWORD size) {
    using namespace ce::registry;
    Session& session = TheSession();
    std::string path;
    {
        std::lock_guard<std::mutex> guard(session.lock);
        // An open store reports its own path, since the environment may have changed after it was
        // opened.
        path = session.store ? session.store->path() : RegistryPath();
    }
    // A path of 10 bytes needs a size of at least 11 for the terminator. Otherwise the buffer is
    // untouched, and the returned length tells the caller what to allocate.
    if (buffer && path.size() < size) std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}
