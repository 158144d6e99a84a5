// The platform clock: the arithmetic of its scale, the scale setting, and
// Sleep, GetTickCount and timed waits running at that scale. Assertions on
// real time are lower bounds of platform time, or bounds far looser than any
// scheduling delay.
#include <windows.h>

#include <ceplatform/clock.h>

#include "platform/src/kernel/clock.h"

#include "support/child_process.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>

namespace {

using ce::kernel::RealClock;
using ce::kernel::ScaledClock;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;

constexpr std::int64_t kSecond = 1000000000;

class Clock : public ::testing::Test {
protected:
    void TearDown() override { CeSetClockScale(1); }
};

} // namespace

TEST(ScaledClockArithmetic, PlatformTimeRunsScaleTimesAsFastAndNeverJumps) {
    const RealClock::time_point anchor{seconds(1000)};
    ScaledClock clock(anchor, 100);
    EXPECT_EQ(clock.PlatformAt(anchor), 1000 * kSecond) << "the anchor is where both clocks agree";
    EXPECT_EQ(clock.PlatformAt(anchor + milliseconds(20)), 1002 * kSecond);
    EXPECT_EQ(clock.RealAt(1002 * kSecond), anchor + milliseconds(20));
    EXPECT_EQ(clock.RealAt(1000 * kSecond + 1), anchor + nanoseconds(1)) << "rounded up, never early";

    // Slowed down to a half at real 1001 s, where platform time is 1100 s.
    clock.Rescale(anchor + seconds(1), 0.5);
    EXPECT_EQ(clock.PlatformAt(anchor + seconds(1)), 1100 * kSecond);
    EXPECT_EQ(clock.PlatformAt(anchor + seconds(3)), 1101 * kSecond);
    EXPECT_EQ(clock.RealAt(1101 * kSecond), anchor + seconds(3));
    EXPECT_DOUBLE_EQ(clock.Scale(), 0.5);
}

TEST(ScaledClockArithmetic, FarDeadlinesSaturateInsteadOfOverflowing) {
    const RealClock::time_point anchor{seconds(1)};
    ScaledClock slow(anchor, CE_CLOCK_SCALE_MIN);
    RealClock::time_point far = slow.RealAt(std::numeric_limits<std::int64_t>::max() / 4);
    EXPECT_GT(far, anchor + std::chrono::hours(24 * 365 * 10));
    ScaledClock fast(anchor, CE_CLOCK_SCALE_MAX);
    EXPECT_GT(fast.PlatformAt(RealClock::time_point::max() - seconds(1)), 0) << "no wrap to negative";
}

TEST(ClockScale, TheEnvironmentFormIsAPlainNumberInRange) {
    struct Case {
        const char* text;
        double scale; // 0: refused
    };
    const Case cases[] = {
        {"1", 1},   {"100", 100}, {"0.5", 0.5},   {"1e3", 1000}, {"1000000", 1e6}, {"0.001", 0.001},
        {"", 0},    {"fast", 0},  {"0", 0},       {"-2", 0},     {"100x", 0},      {" 5", 0},
        {"inf", 0}, {"nan", 0},   {"1000001", 0}, {"0.0005", 0}, {"1e999", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::optional<double> parsed = ce::kernel::ParseClockScale(c.text);
        if (c.scale == 0) {
            EXPECT_FALSE(parsed.has_value());
        } else {
            ASSERT_TRUE(parsed.has_value());
            EXPECT_DOUBLE_EQ(*parsed, c.scale);
        }
    }
}

// A fresh process takes its scale from CE_CLOCK_SCALE.
TEST(ClockScale, AProcessStartsWithTheScaleOfItsEnvironment) {
    struct Case {
        const char* value;
        const char* printed;
    };
    const Case cases[] = {{"250", "250"}, {"0.25", "0.25"}, {"fast", "1"}, {"", "1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        qtp::test::ChildResult child = qtp::test::RunChild(CLOCK_SCALE_PROBE_PATH, {}, {{"CE_CLOCK_SCALE", c.value}});
        EXPECT_EQ(child.exitCode, 0);
        EXPECT_EQ(child.output, std::string(c.printed) + "\n");
    }
}

TEST_F(Clock, TheScaleIsSetOnlyToAValueInRange) {
    ASSERT_TRUE(CeSetClockScale(250));
    EXPECT_DOUBLE_EQ(CeGetClockScale(), 250);
    const double refused[] = {0, -1, 0.0001, 2e6, NAN, INFINITY};
    for (double scale : refused) {
        SCOPED_TRACE(scale);
        SetLastError(0);
        EXPECT_FALSE(CeSetClockScale(scale));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
        EXPECT_DOUBLE_EQ(CeGetClockScale(), 250);
    }
}

TEST_F(Clock, SleepLastsItsPlatformTimeAtTheScale) {
    ASSERT_TRUE(CeSetClockScale(1000));
    RealClock::time_point realStart = RealClock::now();
    DWORD tickStart = GetTickCount();
    Sleep(60000); // 60 ms of real time
    DWORD ticks = GetTickCount() - tickStart;
    EXPECT_GE(ticks, 60000u);
    EXPECT_LT(RealClock::now() - realStart, seconds(30)) << "Sleep did not run at the scale";
}

// GetTickCount between two real readings advances at most the scale times
// the real time outside them and at least the scale times the real time
// inside them, give or take a millisecond of truncation.
TEST_F(Clock, TickCountAdvancesAtTheScale) {
    constexpr double kScale = 50;
    ASSERT_TRUE(CeSetClockScale(kScale));
    RealClock::time_point outerStart = RealClock::now();
    DWORD first = GetTickCount();
    RealClock::time_point innerStart = RealClock::now();
    std::this_thread::sleep_for(milliseconds(20));
    RealClock::time_point innerEnd = RealClock::now();
    DWORD second = GetTickCount();
    RealClock::time_point outerEnd = RealClock::now();

    auto scaledMs = [&](RealClock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count() * kScale;
    };
    double advanced = static_cast<double>(second - first);
    EXPECT_LE(advanced, scaledMs(outerEnd - outerStart) + 1);
    EXPECT_GE(advanced, scaledMs(innerEnd - innerStart) - 1);
    EXPECT_GE(advanced, 20 * kScale - 1);
}

// A sleeper goes by the new scale at once, not only on its next sleep.
TEST_F(Clock, ChangingTheScaleReachesThreadsAlreadyAsleep) {
    HANDLE sleeper = CreateThread(
        nullptr, 0,
        [](LPVOID) -> DWORD {
            Sleep(600000); // ten minutes at scale 1
            return 0;
        },
        nullptr, 0, nullptr);
    ASSERT_NE(sleeper, nullptr);
    // Give the sleeper a moment to fall asleep at scale 1; the test holds
    // either way.
    std::this_thread::sleep_for(milliseconds(10));
    ASSERT_TRUE(CeSetClockScale(CE_CLOCK_SCALE_MAX));
    // Ten hours of platform time are 36 s of real time: plenty for a sleeper
    // whose remaining ten minutes now last 0.6 s.
    EXPECT_EQ(WaitForSingleObject(sleeper, 36000000), WAIT_OBJECT_0);
    CloseHandle(sleeper);
}
