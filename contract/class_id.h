// The one class that the module serves.
#pragma once

#include <windows.h>

// {5A3E9C21-7B4D-4F18-9E62-0C1D2B3A4F50}
inline constexpr CLSID CLSID_PlayerRowPlugin = {0x5A3E9C21,
                                                0x7B4D,
                                                0x4F18,
                                                {0x9E, 0x62, 0x0C, 0x1D, 0x2B, 0x3A, 0x4F, 0x50}};

// The class's key under HKEY_CLASSES_ROOT, the third group in lower case as
// it has always been registered.
#define PLAYER_ROW_PLUGIN_CLASS_KEY TEXT("CLSID\\{5A3E9C21-7B4D-4f18-9E62-0C1D2B3A4F50}")
