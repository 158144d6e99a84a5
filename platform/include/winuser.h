// Windows, messages, painting helpers and resources of the user interface.
#pragma once

#include "windef.h"
#include "detail/winuser_keys.h"
#include "detail/winuser_window.h"
#include "detail/winuser_paint.h"
#include "detail/winuser_resource.h"
#include "detail/winuser_sysparams.h"
