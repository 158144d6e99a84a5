// The clock of a test that both builds compile. On the stand-in, time is
// emulated for the test's life: it stands still while the test's threads
// run and jumps to the next deadline when all of them wait, so a row's
// two-second reset cannot wake while the test gets to the point it checks,
// and comes as soon as the test waits. Windows time runs at its own pace:
// there a reset takes its two real seconds.
#pragma once

#ifdef _WIN32
namespace qtp::test {
class TestClock {};
} // namespace qtp::test
#else
#include <ceplatform/clock.h>

namespace qtp::test {
class TestClock {
public:
    TestClock() : started_(CeStartEmulatedTime() != FALSE) {}
    ~TestClock() {
        if (started_) CeStopEmulatedTime();
    }
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;
    bool Started() const { return started_; }

private:
    bool started_;
};
} // namespace qtp::test
#endif
