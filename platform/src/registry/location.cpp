#include "registry/location.h"

#include "core/errors.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ce::registry {

namespace {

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

} // namespace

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
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        if (mkdir(path.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST) return ErrorFromErrno(errno);
    }
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno == EEXIST ? ERROR_SUCCESS : ErrorFromErrno(errno);
    LONG error = fchmod(fd, 0600) == 0 ? ERROR_SUCCESS : ErrorFromErrno(errno);  // whatever the umask
    close(fd);
    return error;
}

} // namespace ce::registry
