// The resource script as ceres reads it: the subset that the module uses
// (STRINGTABLE blocks and BITMAP lines, with #define'd ids), and the C++
// source that holds it as one CeResourceImage.
#pragma once

#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace ceres {

struct Script {
    std::map<unsigned, std::u16string> strings;
    std::map<unsigned, std::vector<unsigned char>> bitmaps;
};

// What is wrong with a script, and where ("file:line: what").
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the script text that came from the file at name; included headers
// and bitmap files are read beside it. Throws ScriptError.
Script ReadScript(const std::string& text, const std::string& name);

// Reads the script file at path. Throws ScriptError.
Script ReadScriptFile(const std::string& path);

// Writes the C++ source of the script's CeResourceImage, named CeModuleResources.
void Emit(const Script& script, std::ostream& out);

} // namespace ceres
