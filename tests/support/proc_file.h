// A file of /proc read with plain calls: its process may end during the
// read, which fails it (a stream's buffer would throw for it instead).
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <optional>
#include <string>

namespace qtp::test {

// The whole file, or nothing when it cannot be opened or read (its process
// is gone).
inline std::optional<std::string> ReadProcFile(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(got));
    close(fd);
    if (got < 0) return std::nullopt;
    return text;
}

} // namespace qtp::test
