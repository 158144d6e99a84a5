// The emulator's settings cache from any bytes: it is loaded whole, or
// ignored with a reason; a loaded one is written back byte for byte.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "host/home/row_cache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<home::CachedRow> rows;
    std::string why;
    switch (home::ParseRowCache(bytes, &rows, &why)) {
    case home::CacheRead::Loaded:
        if (home::EncodeRowCache(rows) != bytes) std::abort();
        break;
    case home::CacheRead::Ignored:
        if (why.empty() || !rows.empty()) std::abort();
        break;
    case home::CacheRead::Absent: std::abort();
    }
    return 0;
}
