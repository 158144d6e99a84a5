// The count of live objects of the built-in classes.
#include "com/com.h"

#include <ceplatform/com.h>

#include <atomic>

namespace {
std::atomic<UINT> liveObjects{0};
}

namespace ce::com {
LiveObject::LiveObject() { liveObjects.fetch_add(1, std::memory_order_relaxed); }
LiveObject::~LiveObject() { liveObjects.fetch_sub(1, std::memory_order_relaxed); }
} // namespace ce::com

EXTERN_C UINT WINAPI CeComObjectCount() { return liveObjects.load(std::memory_order_relaxed); }
