/*
 * Decides where the registry database lives, what this process may do with it, and creates it with
 * private permissions. The path comes from the environment, with the user's home directory as the
 * last resort. The probe only looks at the file and its folder and changes nothing, while
 * MakeRegistryFile creates what is absent.
 */
#include "registry/location.h"

#include "core/errors.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ce::registry {

namespace {

// An unset variable and an empty one look the same to the callers, and both lead to the next
// fallback.
std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string HomeDirectory() {
    std::string home = Variable("HOME");
    if (!home.empty()) return home;
    const passwd* user = getpwuid(getuid());
    return user && user->pw_dir ? user->pw_dir : "";
}

struct Entry {
    bool exists = false;
    struct stat info {};
};

Entry Stat(const std::string& path) {
    Entry entry;
    entry.exists = stat(path.c_str(), &entry.info) == 0;
    return entry;
}

// Whether the system grants `how` (R_OK, W_OK or X_OK) and, on an entry of
// this user, the owner's bit `bit` is set.
bool Allows(const std::string& path, const Entry& entry, int how, mode_t bit) {
    if (access(path.c_str(), how) != 0) return false;
    // Root passes access() even on its own file of mode 0400; the owner's write bit, 0400 & 0200 =
    // 0, still makes the answer no.
    return entry.info.st_uid != geteuid() || (entry.info.st_mode & bit) != 0;
}

std::string Octal(unsigned mode) {
    char text[8];
    std::snprintf(text, sizeof(text), "%04o", mode);
    return text;
}

} // namespace

std::string FileAccess::Describe() const {
    return (exists ? "file mode " + Octal(fileMode) : std::string("no file")) + ", folder mode " + Octal(folderMode);
}

FileAccess ProbeRegistryFile(const std::string& path) {
    std::size_t slash = path.rfind('/');
    // "/x/a.db" gives "/x", "/a.db" gives "/", and a bare "a.db" gives the current folder.
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    FileAccess result;
    Entry dir = Stat(folder);
    Entry file = Stat(path);
    if (!dir.exists) {
        // The folders are made with the file.
        result.readable = result.writable = true;
        return result;
    }
    result.folderMode = dir.info.st_mode & 07777;
    // Without search permission on the folder nothing inside it can be opened, whatever the file's
    // own mode.
    bool reach = Allows(folder, dir, X_OK, S_IXUSR);
    bool folderWritable = reach && Allows(folder, dir, W_OK, S_IWUSR);
    if (!file.exists) {
        // A missing file has to be created before it can be read, so both answers depend on the
        // folder.
        result.readable = result.writable = folderWritable;
        return result;
    }
    result.exists = true;
    result.fileMode = file.info.st_mode & 07777;
    result.readable = reach && Allows(path, file, R_OK, S_IRUSR);
    // Writable implies readable. A file of mode 0600 in a folder of mode 0500 is readable but not
    // writable.
    result.writable = result.readable && folderWritable && Allows(path, file, W_OK, S_IWUSR);
    return result;
}

std::string RegistryPath() {
    std::string path = Variable("CE_REGISTRY_PATH");
    if (!path.empty()) return path;
    std::string state = Variable("XDG_STATE_HOME");
    if (state.empty()) {
        std::string home = HomeDirectory();
        if (home.empty()) return "";
        state = home + "/.local/state";
    }
    return state + "/quillon-ce/registry.sqlite3";
}

LONG MakeRegistryFile(const std::string& path) {
    // The search starts at 1 to skip a leading slash: "/a/b/c.db" makes "/a", then "/a/b". EEXIST
    // is the normal case for folders already there.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        if (mkdir(path.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST) return ErrorFromErrno(errno);
    }
    // O_EXCL makes an existing file, even one that another process has just created, show up as
    // EEXIST, which counts as success and leaves its mode alone.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno == EEXIST ? ERROR_SUCCESS : ErrorFromErrno(errno);
    // The error is taken before close, which could change errno.
    LONG error = fchmod(fd, 0600) == 0 ? ERROR_SUCCESS : ErrorFromErrno(errno); // whatever the umask
    close(fd);
    return error;
}

} // namespace ce::registry
