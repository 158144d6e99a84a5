// System parameters of the device.
#pragma once

#include "../windef.h"

// The device's platform type ("SmartPhone", "PocketPC", ...): uiParam is the
// size of pvParam in bytes.
#define SPI_GETPLATFORMTYPE 257
#define SPI_GETOEMINFO 258

// SPI_GETPLATFORMTYPE is the only action answered; every other one answers
// FALSE with ERROR_INVALID_SPI_VALUE and leaves pvParam untouched.
EXTERN_C BOOL WINAPI SystemParametersInfoW(UINT uiAction, UINT uiParam, PVOID pvParam, UINT fWinIni);
