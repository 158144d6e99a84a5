// Shell names (":NAME") and the programs the registry maps them to.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace ce::shell {

struct ShellProgram {
    std::string program;
    std::vector<std::string> arguments;
};

// Answers ERROR_SUCCESS; ERROR_FILE_NOT_FOUND when the name is not mapped;
// ERROR_NO_ASSOCIATION when its mapping names no program, or its values are
// of the wrong types.
DWORD LookUpShellName(const std::u16string& name, ShellProgram* out);

} // namespace ce::shell
