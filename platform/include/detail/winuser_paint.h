// Painting helpers of the user interface: screen DC, rectangles, text.
#pragma once

#include "../windef.h"
