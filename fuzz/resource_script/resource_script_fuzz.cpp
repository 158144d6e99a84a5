// The resource compiler on a script of any text, in a folder that holds the
// script itself, an ids header and a small bitmap, so that includes (of
// itself too) and bitmap lines find files. A script either compiles or is
// refused with a message.
#include "script.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

void Put(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) std::abort();
}

// A 2 x 2 BMP file, 24 bits a pixel.
std::string SmallBitmap() {
    const unsigned char bytes[] = {
        'B', 'M', 70,  0, 0,   0, 0, 0, 0,   0, 54, 0, 0,   0,                       // file header
        40,  0,   0,   0, 2,   0, 0, 0, 2,   0, 0,  0, 1,   0,   24,  0, 0, 0, 0, 0, // info header
        16,  0,   0,   0, 0,   0, 0, 0, 0,   0, 0,  0, 0,   0,   0,   0, 0, 0, 0, 0,
        0,   0,   255, 0, 255, 0, 0, 0, 255, 0, 0,  0, 255, 255, 255, 0, 0, 0};
    return std::string(reinterpret_cast<const char*>(bytes), sizeof(bytes));
}

std::filesystem::path Folder() {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("resource-script-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    Put(folder / "ids.h", "#define IDS_NAME 1\n#define IDB_ICON 101\n");
    Put(folder / "icon.bmp", SmallBitmap());
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path folder = Folder();
    static const std::string name = (folder / "s.rc").string();
    const std::string text(reinterpret_cast<const char*>(data), size);
    Put(name, text);
    try {
        std::ostringstream out;
        ceres::Emit(ceres::ReadScript(text, name), out);
    } catch (const ceres::ScriptError& error) {
        if (!*error.what()) std::abort(); // a refusal always says why
    }
    return 0;
}
