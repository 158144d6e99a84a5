// Wide run-time functions on 16-bit units.
#pragma once

#include "../windef.h"
