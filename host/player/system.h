// What the player needs of the system it runs on beyond Win32: ending
// tidily when the system asks a program to end, the lock that keeps one
// player per desktop, and an appended log file. One implementation per
// system: system_posix.cpp (the platform stand-in), system_windows.cpp.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace qtp_player {

// This program's own file, as an absolute path.
std::string ProgramPath();

// Call first in main, before any thread starts.
void PrepareTermination();
// From now on the system's request to end (a termination signal, a
// console's close) posts WM_CLOSE to the window, as closing it does.
void CloseOnTermination(HWND window);

// Gives up standard output and error (they go nowhere from here on), so
// that a caller that reads them to their end is not held by a quiet player
// that outlives the program that started it.
void LetGoOfOutput();

// The desktop's player lock, or -1 when another player holds it (error
// empty) or it cannot be made (error says why). Held until released or the
// process ends.
std::intptr_t TakeDesktopLock(std::string* error);
void ReleaseDesktopLock(std::intptr_t lock);

// A log file opened for appending, or -1 with error. Each AppendToFile is
// one write, so that a reader never sees half a line.
std::intptr_t OpenAppendFile(const std::string& path, std::string* error);
void AppendToFile(std::intptr_t file, const std::string& text);
void CloseFile(std::intptr_t file);

} // namespace qtp_player
