#include "report.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qtp_player {

Report::~Report() {
    if (log_ >= 0) close(log_);
}

bool Report::OpenLog(const std::string& path, std::string* error) {
    log_ = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (log_ < 0) {
        *error = "cannot open the log " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void Report::Line(const std::string& line) {
    std::string text = line + "\n";
    if (!quiet_) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }
    if (log_ >= 0) {
        ssize_t written = write(log_, text.data(), text.size());
        (void)written;
    }
}

} // namespace qtp_player
