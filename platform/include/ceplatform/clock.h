// The platform clock's speed, for tests and the host programs.
//
// Sleep, GetTickCount and every timed wait of the kernel services read one
// platform clock. It runs `scale` times as fast as real time: at a scale of
// 100, Sleep(2000) takes 20 ms of real time and GetTickCount advances 100
// times as fast. The scale starts from the CE_CLOCK_SCALE environment variable
// (default 1). Changing it keeps the platform time continuous and takes
// effect at once, also for threads that are already asleep or waiting.
#pragma once

#include "../windef.h"

#define CE_CLOCK_SCALE_MIN 0.001
#define CE_CLOCK_SCALE_MAX 1000000.0

// Sets the scale; a value outside CE_CLOCK_SCALE_MIN .. CE_CLOCK_SCALE_MAX
// (or not a number) answers FALSE with ERROR_INVALID_PARAMETER and changes
// nothing.
EXTERN_C BOOL WINAPI CeSetClockScale(double scale);
EXTERN_C double WINAPI CeGetClockScale();
