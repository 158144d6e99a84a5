// OLE: everything of COM and OLE Automation.
#pragma once

#include "objbase.h"
#include "oleauto.h"
#include "ocidl.h"
