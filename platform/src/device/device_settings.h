// The emulated device, as the settings describe it.
//
//   CE_DEVICE_VERSION   "major.minor" or "major.minor.build" as the device
//                       reports it (Windows CE 4.2 reports 4.20); default 4.20.
//   CE_DEVICE_PLATFORM  the platform type text; default "SmartPhone". Set
//                       and empty, the device has none and the query fails.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace ce::device {

struct DeviceVersion {
    DWORD major = 0;
    DWORD minor = 0;
    DWORD build = 0;
};

// Decimal numbers and nothing else: "4.20", "3.0.126"; nothing for any
// other text.
std::optional<DeviceVersion> ParseVersion(std::string_view text);

// The version that CE_DEVICE_VERSION names. A text that is not a version is
// reported on standard error (once) and the default is used.
DeviceVersion CurrentVersion();

// The platform type; nothing when the device has none.
std::optional<std::u16string> PlatformType();

} // namespace ce::device
