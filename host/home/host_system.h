// What the emulator needs of the system it runs on, beyond the Win32 calls
// of its core: where its files are, the emulated device's settings, the
// clock's speed and the player's shell names. One implementation per
// system (host_system_linux.cpp on the platform stand-in).
#pragma once

#include <windows.h>

#include "host/home/phone_clock.h"

#include <string>

namespace home {

struct DeviceSettings {
    std::string version;   // "3.0" or "4.20"
    std::string platform;  // "SmartPhone"
    int screenWidth = 176;
    int screenHeight = 220;
};

// The folder of this program's own file (the module and the player are
// looked for beside it), and the folder of the shipped samples.
std::string ProgramDirectory();
std::string SamplesDirectory();

// Points the platform at a registry and a desktop of its own below
// `directory`, and at the device. Call before any other platform call.
bool UseWorld(const std::string& directory, const DeviceSettings& device, std::string* error);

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

} // namespace home
