// Starting a program: directly, with an argument vector, never through a
// command interpreter.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace ce::shell {

struct Launch {
    std::string program;
    // After the program's own name, which the launch puts first.
    std::vector<std::string> arguments;
    // Empty: the caller's directory.
    std::string directory;
};

// Starts the program and answers ERROR_SUCCESS, or the Win32 error of the
// failure. The child is reaped when it ends, without anyone waiting for it;
// when process is given, it receives a handle that is signalled then.
DWORD StartProgram(const Launch& launch, HANDLE* process);

} // namespace ce::shell
