// A package like the module's: a DLL of more than one data block into
// %CE2%, a layout into the home layouts' folder, the class's keys.
#pragma once

#include "host/cabinet/package.h"

#include <cstdint>
#include <vector>

cabinet::Package SamplePackage();

// The cabinet of SamplePackage(), as the writer makes it.
std::vector<uint8_t> SampleCabinet();
