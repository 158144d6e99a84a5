// Windows and messages.
#pragma once

#include "../windef.h"
