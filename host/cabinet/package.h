// A CE installation package as one cabinet: the setup file (".000") and
// the package's files under short names with numbered extensions (the
// setup file first, the others in descending order of their numbers).
#pragma once

#include "host/cabinet/ce_setup.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cabinet {

struct PackageFile {
    std::string directory; // as in SetupFile
    std::string name;
    std::vector<uint8_t> data;
    uint32_t flags = 0;
};

struct Package {
    std::string appName;
    std::string provider;
    uint32_t architecture = kArchitectureI386;
    uint32_t minMajor = 0, minMinor = 0;
    std::vector<PackageFile> files;
    std::vector<SetupRegistryValue> registry;
};

// The short name of a cabinet entry: eight characters of `name` (padded on
// the left with "0", or cut to six and "~1") and the three digits of
// `number`.
std::string ShortEntryName(const std::string& name, unsigned number);

bool WritePackage(const Package& package, std::vector<uint8_t>& cabinet, std::string& error);

// The package of a cabinet image: false and a message when it is not a
// cabinet, is damaged, has no setup file, is for another processor than
// x86, or lacks a file that its setup file lists.
bool ReadPackage(const uint8_t* data, size_t size, Package& package, std::string& error);

} // namespace cabinet
