// ceres: compiles the subset of a resource script that the module uses
// (STRINGTABLE blocks and BITMAP lines, with #define'd ids) into a C++ source
// file holding one CeResourceImage named CeModuleResources.
//
// usage: ceres SCRIPT.rc OUTPUT.cpp
#include "script.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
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
    std::string tmp = std::string(argv[2]) + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary);
        out << text.str();
        if (!out) {
            std::fprintf(stderr, "ceres: %s: cannot write the output\n", tmp.c_str());
            return 1;
        }
    }
    std::filesystem::rename(tmp, argv[2]);
    return 0;
}
