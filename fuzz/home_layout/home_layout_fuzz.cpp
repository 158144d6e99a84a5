// The emulator's home layout from a file of any bytes: it is read, or
// refused with a message that names the file.
#include <windows.h>
#include <ole2.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "host/home/layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    static const int fd = memfd_create("layout-input", MFD_CLOEXEC);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (!started || fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        std::abort();

    home::ChildLines(std::string(reinterpret_cast<const char*>(data), size));
    home::Layout layout;
    std::string error;
    if (layout.Load(path, &error)) {
        for (std::size_t i = 0; i < layout.rows().size(); ++i) layout.Where(i);
    } else if (error.find(path) == std::string::npos) {
        std::abort(); // a refusal names the file
    }
    return 0;
}
