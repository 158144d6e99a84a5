// The module's player control against the platform stand-in: the platform
// kind, the lookup and the bounded wait, and the messages of each command.
// The player here is a window of this process: on a thread of its own, or
// a recorder made where a launch would bring the player up; the launches go
// to a registry without the player's shell names, so they start nothing.
#include "player/player_control.h"

#include "module/player/call_log.h"
#include "support/player_window.h"
#include "support/private_desktop.h"
#include "support/recorder.h"
#include "support/setting.h"

#include <ceplatform/clock.h>

namespace player_test {
namespace {

using user_test::Received;
using user_test::Recorder;

const auto* const desktop = ::testing::AddGlobalTestEnvironment(new user_test::PrivateDesktop);

const char16_t kTitle[] = u"Quillon Tunes";

using user_test::Setting;

TEST(PlatformKind, FromVersionAndPlatformType) {
    std::string longest(259, 'x'); // 520 bytes with its terminator: fits
    std::string tooLong(260, 'x');
    struct Case {
        const char* version;
        const char* platform; // empty: the query fails
        int kind;
        std::u16string shellName;
        int queries;
    } cases[] = {
        {"3.0", "Palm PC2", 1, u":QTPLAYER", 1},
        {"3.0", "PALM pc2", 1, u":QTPLAYER", 1},
        {"3.0", "PocketPC", 2, u":QTPLAYER", 1},
        {"3.0", "pocketpc", 2, u":QTPLAYER", 1},
        {"3.0", "SmartPhone", 3, u":QTPLAYER3", 1},
        {"3.0", "smartphone", 3, u":QTPLAYER3", 1},
        {"3.0", "SMARTPHONE", 3, u":QTPLAYER3", 1},
        {"3.10", "SmartPhone", 3, u":QTPLAYER3", 1},
        {"3.0", "Smart Phone", 99, u":QTPLAYER", 1},
        {"3.0", longest.c_str(), 99, u":QTPLAYER", 1},
        {"3.0", tooLong.c_str(), -1, u":QTPLAYER", 1},
        {"3.0", "", -1, u":QTPLAYER", 1},
        {"4.20", "SmartPhone", 4, u":QTPLAYER", 1},
        {"4.21", "sMARTpHONE", 4, u":QTPLAYER", 1},
        {"4.20", "PocketPC", -1, u":QTPLAYER", 1},
        {"4.20", "Palm PC2", -1, u":QTPLAYER", 1},
        {"4.20", "", -1, u":QTPLAYER", 1},
        {"5.0", "SmartPhone", -1, u":QTPLAYER", 0},
        {"2.11", "SmartPhone", -1, u":QTPLAYER", 0},
        {"6.1", "PocketPC", -1, u":QTPLAYER", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.platform);
        Setting version("CE_DEVICE_VERSION", c.version);
        Setting platform("CE_DEVICE_PLATFORM", c.platform);
        CallLog calls;
        EXPECT_EQ(GetPlatformKind(), c.kind);
        EXPECT_EQ(std::u16string(GetPlayerShellName()), c.shellName);
        EXPECT_EQ(calls.Count(CeCallSystemParametersInfo), 2 * c.queries);
    }
}

TEST(PlatformKind, ShellNamesAreStatic) {
    Setting version("CE_DEVICE_VERSION", "3.0");
    Setting platform("CE_DEVICE_PLATFORM", "SmartPhone");
    LPCWSTR first = GetPlayerShellName();
    EXPECT_EQ(GetPlayerShellName(), first);
}

TEST(PlayerRunning, CommandArrivesAtOnceWithoutLaunch) {
    qtp::test::PlayerWindow player;
    struct Case {
        BOOL (*command)();
        WPARAM id;
    } cases[] = {{SendPlayPause, 40029}, {SendNextTrack, 40031}};
    std::vector<Received> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CallLog calls;
        EXPECT_TRUE(c.command());
        EXPECT_EQ(calls.Count(CeCallFindWindow), 1);
        EXPECT_EQ(calls.Count(CeCallCreateThread), 0);
        EXPECT_EQ(calls.Count(CeCallSetForegroundWindow), 0);
        EXPECT_EQ(calls.Count(CeCallSleep), 0);
        // The platform is asked on every command, running player or not.
        EXPECT_EQ(calls.Count(CeCallSystemParametersInfo), 1);
        expected.push_back(Received{WM_COMMAND, c.id, 0, false});
        EXPECT_EQ(player.WaitFor(expected.size()), expected);
    }
}

TEST(PlayerRunning, PreviousTrackIsSentTwiceAroundTheMenuLoopEnd) {
    qtp::test::PlayerWindow player;
    CallLog calls;
    EXPECT_TRUE(SendPreviousTrack());
    EXPECT_EQ(player.WaitFor(3), (std::vector<Received>{
                                     {WM_COMMAND, 40032, 0, true},
                                     {WM_EXITMENULOOP, 1, 0, true},
                                     {WM_COMMAND, 40032, 0, false},
                                 }));
    EXPECT_EQ(calls.Arguments(CeCallSendMessage), (std::vector<ULONG_PTR>{WM_COMMAND, WM_EXITMENULOOP}));
    EXPECT_EQ(calls.Arguments(CeCallPostMessage), (std::vector<ULONG_PTR>{WM_COMMAND}));
}

TEST(PlayerRunning, CloseIsSentAndWaitedFor) {
    qtp::test::PlayerWindow player;
    EXPECT_EQ(ClosePlayer(), 0);
    // Handled before ClosePlayer returned: the window is gone already.
    EXPECT_EQ(player.Messages(), (std::vector<Received>{{WM_CLOSE, 0, 0, true}}));
    EXPECT_FALSE(IsWindow(player.Window()));
}

TEST(PlayerAbsent, CloseLaunchesNothing) {
    CallLog calls;
    EXPECT_EQ(ClosePlayer(), 0);
    EXPECT_EQ(calls.Count(CeCallFindWindow), 1);
    EXPECT_EQ(calls.Count(CeCallCreateThread), 0);
    EXPECT_EQ(calls.Count(CeCallSendMessage), 0);
}

TEST(PlayerLaunch, WindowOnTheSecondLookIsTakenWithoutSleeping) {
    HWND home = Recorder::Create(u"Home", WS_VISIBLE);
    ASSERT_EQ(GetForegroundWindow(), home);
    HWND player = NULL;
    CallLog calls([&](CeObservedCall call, ULONG_PTR, int n) {
        // The launched player's window appears, and takes the front, just
        // before the second look.
        if (call == CeCallFindWindow && n == 2) player = Recorder::Create(kTitle, WS_VISIBLE);
    });
    EXPECT_TRUE(SendNextTrack());
    ASSERT_TRUE(player);
    EXPECT_EQ(calls.Count(CeCallFindWindow), 2);
    EXPECT_EQ(calls.Count(CeCallSleep), 0);
    EXPECT_EQ(calls.Count(CeCallCreateThread), 1);
    EXPECT_EQ(calls.Arguments(CeCallSetForegroundWindow), (std::vector<ULONG_PTR>{home.value}));
    EXPECT_EQ(GetForegroundWindow(), home);
    user_test::Pump();
    EXPECT_EQ(Recorder::Of(player), (std::vector<Received>{{WM_COMMAND, 40031, 0, false}}));
    DestroyWindow(player);
    DestroyWindow(home);
    Recorder::Clear(player);
}

TEST(PlayerLaunch, WindowSeenDuringTheWaitIsTaken) {
    HWND player = NULL;
    CallLog calls([&](CeObservedCall call, ULONG_PTR, int n) {
        if (call == CeCallSleep && n == 40) player = Recorder::Create(kTitle);
    });
    ASSERT_TRUE(CeStartEmulatedTime()) << GetLastError();
    EXPECT_TRUE(SendPlayPause());
    CeStopEmulatedTime();
    EXPECT_EQ(calls.Count(CeCallSleep), 40);
    EXPECT_EQ(calls.Count(CeCallFindWindow), 1 + 1 + 40 + 1);
    // No window was in front before the launch, and that is what is handed back.
    EXPECT_EQ(calls.Arguments(CeCallSetForegroundWindow), (std::vector<ULONG_PTR>{0}));
    user_test::Pump();
    EXPECT_EQ(Recorder::Of(player), (std::vector<Received>{{WM_COMMAND, 40029, 0, false}}));
    DestroyWindow(player);
    Recorder::Clear(player);
}

TEST(PlayerLaunch, WindowThatNeverComesCostsTheWholeWaitAndNothingIsSent) {
    HWND home = Recorder::Create(u"Home", WS_VISIBLE);
    HWND late = NULL;
    CallLog calls([&](CeObservedCall call, ULONG_PTR, int n) {
        // The window comes during the last sleep, after the last look.
        if (call == CeCallSleep && n == 101) late = Recorder::Create(kTitle, WS_VISIBLE);
    });
    ASSERT_TRUE(CeStartEmulatedTime()) << GetLastError();
    EXPECT_FALSE(SendPreviousTrack());
    CeStopEmulatedTime();
    EXPECT_EQ(calls.Count(CeCallFindWindow), 1 + 102);
    EXPECT_EQ(calls.Arguments(CeCallSleep), std::vector<ULONG_PTR>(101, 10));
    EXPECT_EQ(calls.Count(CeCallCreateThread), 1);
    EXPECT_EQ(calls.Count(CeCallSendMessage), 0);
    EXPECT_EQ(calls.Count(CeCallPostMessage), 0);
    // Not seen, so the foreground is not handed back.
    EXPECT_EQ(calls.Count(CeCallSetForegroundWindow), 0);
    EXPECT_EQ(GetForegroundWindow(), late);
    user_test::Pump();
    EXPECT_TRUE(Recorder::Of(late).empty());
    DestroyWindow(late);
    DestroyWindow(home);
}

} // namespace
} // namespace player_test
