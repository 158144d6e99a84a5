// GDI: devices, objects, drawing, text.
#pragma once

#include "windef.h"
