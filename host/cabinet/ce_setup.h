// The setup file of a CE installation cabinet (the ".000" entry): which
// processor and CE versions the package is for, its name and provider, the
// files with their target folders, and the registry values to make. Written
// and read in memory; the reader refuses damaged files with a message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cabinet {

// Processor types of the header; x86 CE devices are any of the three.
const uint32_t kArchitectureI386 = 386;
const uint32_t kArchitectureI486 = 486;
const uint32_t kArchitecturePentium = 586;

// Registry roots and value types as the setup file numbers them.
const uint32_t kRootClassesRoot = 1;
const uint32_t kRootCurrentUser = 2;
const uint32_t kRootLocalMachine = 3;
const uint32_t kRootUsers = 4;
const uint32_t kValueString = 0x00000000;
const uint32_t kValueBinary = 0x00000001;
const uint32_t kValueMultiString = 0x00010000;
const uint32_t kValueDword = 0x00010001;
const uint32_t kValueTypeMask = 0x00010001;
const uint32_t kValueNoClobber = 0x00000002;

// A file of the package: the cabinet entry with extension `number` goes to
// `directory` (a device path, "\Application Data\Home", or one that starts
// with a standard folder, "%CE2%" for \Windows) under `name`.
struct SetupFile {
    uint16_t number = 0;
    std::string directory;
    std::string name;
    uint32_t flags = 0;
};

// A registry value: `key` below the root, `name` empty for the key's
// default value; `data` as the value holds it (a string with its zero
// byte). `substitute` asks the installer to expand "%CEn%" in the data.
struct SetupRegistryValue {
    uint32_t root = kRootClassesRoot;
    std::string key;
    std::string name;
    uint32_t type = kValueString;
    std::vector<uint8_t> data;
    bool substitute = false;
};

struct CeSetup {
    uint32_t architecture = 0;
    uint32_t minMajor = 0, minMinor = 0, maxMajor = 0, maxMinor = 0;
    std::string appName;
    std::string provider;
    std::vector<SetupFile> files;
    std::vector<SetupRegistryValue> registry;
};

bool WriteSetup(const CeSetup& setup, std::vector<uint8_t>& out, std::string& error);
bool ReadSetup(const uint8_t* data, size_t size, CeSetup& setup, std::string& error);

// The device folder of a "%CEn%" name (a Smartphone's), or empty.
std::string StandardFolder(const std::string& shortcut);

} // namespace cabinet
