// Holding the row's two-second reset asleep, and letting it run, in tests
// that both builds compile. The stand-in's clock can be scaled: held, the
// reset cannot wake while a test gets to the point it checks; run, it takes
// 2 ms. Windows time runs at its own pace: there both do nothing, and a
// reset takes its two seconds.
#pragma once

#ifdef _WIN32
namespace qtp::test {
inline void HoldTimers() {}
inline void RunTimers() {}
} // namespace qtp::test
#else
#include <ceplatform/clock.h>

namespace qtp::test {
inline void HoldTimers() { CeSetClockScale(CE_CLOCK_SCALE_MIN); }
inline void RunTimers() { CeSetClockScale(1000); }
} // namespace qtp::test
#endif
