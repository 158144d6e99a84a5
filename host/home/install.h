// --install FILE.cab: a CE installation cabinet installed into the
// emulator's world as the phone's installer does it. The cabinet is read
// and checked whole first (CheckCabinet), so that a damaged or foreign one
// installs nothing; Install then writes its files into the world's device
// folders and its registry values into the world's registry.
#pragma once

#include "host/cabinet/package.h"

#include <string>
#include <vector>

namespace home {

struct Installation {
    cabinet::Package package;
    // Each file's place on the device, its folders from the device's root
    // (the last part is the file's name).
    std::vector<std::vector<std::string>> targets;
    int layout = -1; // the file that is a home layout (in \Application Data\Home)
    int module = -1; // the module's DLL
};

// Reads the cabinet at `path` and checks it against the emulated device's
// CE version (`deviceVersion`, "4.20"). False with a message naming what is
// wrong: not a cabinet, damaged, no setup file, another processor, a newer
// CE, a path that would leave the device's folders, a registry value of a
// kind the installer does not make.
bool CheckCabinet(const std::string& path, const std::string& deviceVersion, Installation* installation,
                  std::string* error);

// The device's folders of a world: `world`/device.
std::string DeviceFolder(const std::string& world);

// Writes the files below DeviceFolder(world) and the registry values into
// the registry in use. `installed` receives each file's path on this system.
bool Install(const Installation& installation, const std::string& world, std::vector<std::string>* installed,
             std::string* error);

} // namespace home
