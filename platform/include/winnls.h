// Code pages and text conversion.
#pragma once

#include "windef.h"
