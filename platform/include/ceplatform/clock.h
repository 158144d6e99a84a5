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

// Emulated time, for scripted runs and tests: the platform time stands still
// while any thread of this process, or of a program that it starts through
// the shell afterwards, can run or a message between them is on its way, and
// jumps to the next deadline (a Sleep, a timed wait) when all of them wait.
// Waiters of equal deadlines wake one at a time, in the order in which they
// began to wait. So a run's timing is the same on every machine and takes
// as long as its work. The clock lives in a page of the desktop directory.
// The calling thread counts as running; threads that the platform did not
// start count from the first time the platform wakes them. Starting answers
// FALSE with the last error set when the desktop cannot hold the page, and
// TRUE when emulated time runs already. Stopping goes back to the scaled
// real clock, which continues from the emulated time.
EXTERN_C BOOL WINAPI CeStartEmulatedTime(void);
EXTERN_C void WINAPI CeStopEmulatedTime(void);
EXTERN_C BOOL WINAPI CeIsTimeEmulated(void);
