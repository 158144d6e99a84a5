// What the emulator needs of the system it runs on, beyond the Win32 calls
// of its core: where its files are, the emulated device's settings, the
// clock's speed and the player's shell names. One implementation per
// system (host_system_linux.cpp on the platform stand-in).
#pragma once

#include <windows.h>

#include "host/home/phone_clock.h"

#include <functional>
#include <string>
#include <vector>

namespace home {

struct DeviceSettings {
    std::string version;  // "3.0" or "4.20"
    std::string platform; // "SmartPhone"
    int screenWidth = 176;
    int screenHeight = 220;
};

// The folder of this program's own file (the module and the player are
// looked for beside it), and the folder of the shipped samples.
std::string ProgramDirectory();
std::string SamplesDirectory();
// A program of ours beside this one: `name` with the system's suffix for
// programs (".exe" on Windows).
std::string ProgramBesideThis(const std::string& name);

// Points the platform at a registry and a desktop of its own below
// `directory`, and at the device. Call before any other platform call.
bool UseWorld(const std::string& directory, const DeviceSettings& device, std::string* error);

// Whether this system runs the PE module that a cabinet installs (Windows,
// Wine), or the build of the same module for this system in its place.
bool RunsInstalledModule();

// Runs the clock `scale` times as fast as real time (for this process and
// the processes it starts).
bool SetClockSpeed(double scale, std::string* error);
// Runs this process and the processes it starts on emulated time, through
// the desktop (call after UseWorld).
bool UseEmulatedTime(std::string* error);

// Maps the player's shell names to `program`, which is to log what it
// receives into `logFile` and print nothing.
bool MapPlayerShellNames(const std::string& program, const std::string& logFile, std::string* error);

// The real local time now, of the system the emulator runs on.
CivilTime LocalTimeNow();

// A new directory of this user's own under the system's temporary folder.
bool MakePrivateDirectory(std::string* path, std::string* error);

// A bitmap as a PNG file, written under another name first and then moved
// into place, so that no half-written picture is ever seen.
bool WritePng(HBITMAP bitmap, const std::string& path, std::string* error);

// Requests to end (SIGINT, SIGTERM, SIGHUP, SIGPIPE; a console's close on
// Windows) are held from HoldStopRequests on, which main calls before any
// thread starts, and handed to `stop` on a thread of their own from
// OnStopRequest on: the request's name, its exit status (128 + the signal)
// and how many came so far.
void HoldStopRequests();
void OnStopRequest(std::function<void(const std::string& name, int status, int count)> stop);

// Whether this process may make files in `folder`.
bool IsWritableFolder(const std::string& folder);

// Takes the lock of a --state folder, held until the process ends: a file
// in the folder that names this process. Answers false with `holder` set
// to the process that holds it (its number), or with `error`.
bool LockStateFolder(const std::string& folder, std::string* holder, std::string* error);

// The processes that this one started and that are still running.
std::vector<DWORD> ChildProcesses();
// Ends a process at once; answers whether it was asked.
bool EndProcess(DWORD process);

} // namespace home
