// The module's commands reaching the stand-in player in its own process,
// launched through its shell name when it is not running.
#include "player/player_control.h"

#include "support/player_fixture.h"
#include "support/private_desktop.h"
#include "support/recorder.h"

#include <ceplatform/clock.h>

namespace player_test {
namespace {

using user_test::Recorder;

const auto* const desktop = ::testing::AddGlobalTestEnvironment(new user_test::PrivateDesktop);

// On emulated time: a launched player counts as running from its start until
// it waits, so the module's wait for its window (about a second) cannot run
// out on a slow machine.
class EndToEnd : public PlayerProgram {
protected:
    void SetUp() override {
        PlayerProgram::SetUp();
        ASSERT_TRUE(CeStartEmulatedTime()) << GetLastError();
    }
    void TearDown() override {
        CeStopEmulatedTime();
        PlayerProgram::TearDown();
    }
};

TEST_F(EndToEnd, CommandsLaunchThePlayerAndArriveInOrder) {
    ASSERT_EQ(RunPlayer({"--register", "--log", log_}), 0);
    HWND home = Recorder::Create(u"Home", WS_VISIBLE);
    ASSERT_EQ(FindWindowW(nullptr, u"Quillon Tunes"), nullptr);

    EXPECT_TRUE(SendNextTrack());
    HWND player = FindWindowW(nullptr, u"Quillon Tunes");
    ASSERT_TRUE(player);
    DWORD pid = 0;
    GetWindowThreadProcessId(player, &pid);
    EXPECT_NE(pid, GetCurrentProcessId());
    // The player came to the front when it started; the front went back.
    EXPECT_EQ(GetForegroundWindow(), home);
    EXPECT_EQ(WaitForLines(2), (std::vector<std::string>{
                                   "started track=1/5 state=paused title=Morning Tide",
                                   "next track=2/5 state=paused title=Harbour Lights",
                               }));

    EXPECT_TRUE(SendPlayPause());
    // Keys come one after the other: a message sent by the next command
    // would overtake a posted one that the player has not taken yet (sent
    // messages go first, as on the device).
    EXPECT_EQ(WaitForLines(3).back(), "playpause track=2/5 state=playing title=Harbour Lights");
    EXPECT_TRUE(SendPreviousTrack());
    EXPECT_EQ(FindWindowW(nullptr, u"Quillon Tunes"), player);
    std::vector<std::string> lines = WaitForLines(6);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()),
              (std::vector<std::string>{
                  "playpause track=2/5 state=playing title=Harbour Lights",
                  "previous track=1/5 state=playing title=Morning Tide",
                  "menuloop-end track=1/5 state=playing title=Morning Tide",
                  "repeat track=1/5 state=playing title=Morning Tide",
              }));

    EXPECT_EQ(ClosePlayer(), 0);
    EXPECT_EQ(WaitForLines(7).back(), "closing track=1/5 state=playing title=Morning Tide");
    EXPECT_TRUE(WaitUntilGone(pid));
    EXPECT_FALSE(IsWindow(player));
    DestroyWindow(home);
}

TEST_F(EndToEnd, KilledPlayerIsNotFoundAndTheNextCommandStartsAnother) {
    ASSERT_EQ(RunPlayer({"--register", "--log", log_}), 0);
    qtp::test::ChildProcess first;
    ASSERT_TRUE(first.Start(QTP_PLAYER, {}));
    ASSERT_EQ(first.ReadLine(), "started track=1/5 state=paused title=Morning Tide");
    HWND old = FindWindowW(nullptr, u"Quillon Tunes");
    ASSERT_TRUE(old);
    EXPECT_EQ(GetForegroundWindow(), old);

    first.Kill(SIGKILL);
    first.Reap();
    EXPECT_EQ(FindWindowW(nullptr, u"Quillon Tunes"), nullptr);
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    SetLastError(0);
    EXPECT_FALSE(PostMessageW(old, WM_COMMAND, 40031, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_EQ(SendMessageW(old, WM_COMMAND, 40032, 0), 0);

    EXPECT_TRUE(SendNextTrack());
    HWND fresh = FindWindowW(nullptr, u"Quillon Tunes");
    EXPECT_TRUE(fresh);
    EXPECT_NE(fresh, old);
    EXPECT_EQ(WaitForLines(2).back(), "next track=2/5 state=paused title=Harbour Lights");
    EXPECT_EQ(ClosePlayer(), 0);
}

} // namespace
} // namespace player_test
