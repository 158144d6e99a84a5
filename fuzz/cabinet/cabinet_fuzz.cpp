// A CE installation cabinet from any bytes: read as a package, or refused
// with a message. A package that is read holds a setup file's worth of
// sense: x86, and every file with a name.
#include "host/cabinet/package.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cabinet::Package package;
    std::string error;
    if (!cabinet::ReadPackage(data, size, package, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (package.architecture != 386 && package.architecture != 486 && package.architecture != 586) std::abort();
    for (const cabinet::PackageFile& file : package.files)
        if (file.name.empty() || file.directory.empty()) std::abort();
    return 0;
}
