#include "single_instance.h"

#include <ceplatform/desktop.h>
#include <windows.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace qtp_player {

SingleInstance::~SingleInstance() { Release(); }

bool SingleInstance::Acquire(std::string* error) {
    DWORD size = CeGetDesktopDirectory(nullptr, 0);
    std::vector<char> directory(size + 1);
    if (size == 0 || CeGetDesktopDirectory(directory.data(), size + 1) == 0) {
        *error = "the desktop directory cannot be used (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    std::string path = std::string(directory.data()) + "/qtp-player.lock";
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        *error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) *error = "cannot lock " + path + ": " + std::strerror(errno);
        Release();
        return false;
    }
    return true;
}

void SingleInstance::Release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

} // namespace qtp_player
