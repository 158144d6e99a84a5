// ceres: compiles the subset of a resource script that the module uses
// (STRINGTABLE blocks and BITMAP lines, with #define'd ids) into a C++ source
// file holding one CeResourceImage named CeModuleResources.
//
// usage: ceres SCRIPT.rc OUTPUT.cpp
#include "script.h"

#include "host/common/guarded_file.h"

#include <cstdio>
#include <sstream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: ceres SCRIPT.rc OUTPUT.cpp\n");
        return 2;
    }
    std::ostringstream text;
    try {
        ceres::Emit(ceres::ReadScriptFile(argv[1]), text);
    } catch (const ceres::ScriptError& error) {
        std::fprintf(stderr, "ceres: %s\n", error.what());
        return 1;
    }
    // Moved into place whole: a build stopped midway leaves no half a source.
    std::string why;
    if (!guarded::WriteBeside(argv[2], text.str(), &why, 0644)) {
        std::fprintf(stderr, "ceres: %s\n", why.c_str());
        return 1;
    }
    return 0;
}
