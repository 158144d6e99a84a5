// The row's events: the three commands with their repaint requests, player
// messages and reset threads on emulated time (so a reset thread wakes only
// once the test thread waits, at exactly its deadline), the keys and
// kinds that do nothing, paint dispatch, and the lifetimes of the row, its
// host and the module while reset threads sleep.
#include "module/player/call_log.h"
#include "module/row/row_fixture.h"
#include "module/row/test_host.h"
#include "server/exports.h"
#include "support/private_desktop.h"
#include "support/player_window.h"

#include <ceplatform/clock.h>

#include <cstring>

namespace rowtest {
namespace {

using player_test::CallLog;
using Received = qtp::test::WindowMessage;

const auto* const desktop = ::testing::AddGlobalTestEnvironment(new user_test::PrivateDesktop);

constexpr HROW kRowHandle = 0x5150;

HostEvent KeyEvent(WORD key) {
    HostEvent event = {};
    event.Kind = HostEventKey;
    event.KeyCode = key;
    return event;
}

HostEvent KindEvent(DWORD kind) {
    HostEvent event = {};
    event.Kind = kind;
    return event;
}

// A sited row (its handle as the layout gave it) and a running player.
class RowEvents : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(DllCanUnloadNow(), S_OK);
        ASSERT_TRUE(CeStartEmulatedTime()) << GetLastError();
        row = new PlayerRowPlugin;
        row->RowHandle = kRowHandle;
        host = new TestHost(row);
        Site(host);
    }

    void TearDown() override {
        if (row) {
            EXPECT_TRUE(WaitUntil(ResetThreadsEnded)) << "reset threads end";
            row->SetSite(nullptr);
            row->Release();
        }
        EXPECT_EQ(host->References(), 1) << "the row gave its host back";
        host->Release();
        EXPECT_EQ(DllCanUnloadNow(), S_OK);
        CeStopEmulatedTime();
    }

    void Site(TestHost* next) {
        if (next) next->SetHeld(true);
        EXPECT_EQ(row->SetSite(next), S_OK);
    }

    std::vector<RepaintCall> WaitForCalls(std::size_t count) {
        EXPECT_TRUE(WaitUntil([&] { return host->Calls().size() >= count; }));
        return host->Calls();
    }

    qtp::test::PlayerWindow player;
    PlayerRowPlugin* row = nullptr;
    TestHost* host = nullptr;
    const DWORD hostThread = GetCurrentThreadId();
};

TEST_F(RowEvents, RightThenActionASecondLaterTheFirstResetClearsTheLaterGlyph) {
    HostEvent right = KeyEvent(VK_RIGHT);
    HostEvent action = KindEvent(HostEventAction);
    const DWORD start = GetTickCount();
    EXPECT_EQ(row->HandleEvent(&right), S_OK);
    Sleep(1000);
    const DWORD actionTime = GetTickCount();
    EXPECT_EQ(row->HandleEvent(&action), S_OK);
    EXPECT_EQ(row->Indicator.load(), IndicatorPlayPause);

    const std::vector<RepaintCall> calls = WaitForCalls(4);
    ASSERT_EQ(calls.size(), 4u);
    for (const RepaintCall& call : calls) {
        EXPECT_EQ(call.row, kRowHandle);
        EXPECT_EQ(call.value, 2);
    }
    // The two commands' own requests, on the host's thread, show their glyphs.
    EXPECT_EQ(calls[0].thread, hostThread);
    EXPECT_EQ(calls[0].seen, IndicatorNext);
    EXPECT_EQ(calls[1].thread, hostThread);
    EXPECT_EQ(calls[1].seen, IndicatorPlayPause);
    // The Right command's reset thread wakes 2000 ms after it and clears the
    // play/pause glyph before that command's own 2000 ms are up.
    EXPECT_NE(calls[2].thread, hostThread);
    EXPECT_EQ(calls[2].seen, IndicatorNone);
    EXPECT_EQ(calls[2].tick - start, 2000u);
    EXPECT_EQ(calls[2].tick - actionTime, 1000u) << "the later glyph went early";
    // The Action command's thread clears the clear state again.
    EXPECT_NE(calls[3].thread, hostThread);
    EXPECT_NE(calls[3].thread, calls[2].thread);
    EXPECT_EQ(calls[3].seen, IndicatorNone);
    EXPECT_EQ(calls[3].tick - actionTime, 2000u);

    EXPECT_EQ(player.WaitFor(2), (std::vector<Received>{{WM_COMMAND, 40031, 0, false}, {WM_COMMAND, 40029, 0, false}}));
}

// Each command asks for two repaints: one on the host's thread, one when its
// reset thread wakes. Left asks for its first one before it changes the
// state, the others after.
TEST_F(RowEvents, EachCommandSetsItsGlyphAsksTwiceAndCommandsThePlayer) {
    struct Case {
        const char* name;
        HostEvent event;
        IndicatorState before;
        IndicatorState seenByTheFirstRequest;
        IndicatorState after;
        std::vector<Received> player;
    } cases[] = {
        {"Action",
         KindEvent(HostEventAction),
         IndicatorPrevious,
         IndicatorPlayPause,
         IndicatorPlayPause,
         {{WM_COMMAND, 40029, 0, false}}},
        {"Right",
         KeyEvent(VK_RIGHT),
         IndicatorPlayPause,
         IndicatorNext,
         IndicatorNext,
         {{WM_COMMAND, 40031, 0, false}}},
        {"Left",
         KeyEvent(VK_LEFT),
         IndicatorNext,
         IndicatorNext,
         IndicatorPrevious,
         {{WM_COMMAND, 40032, 0, true}, {WM_EXITMENULOOP, 1, 0, true}, {WM_COMMAND, 40032, 0, false}}},
    };
    std::size_t calls = 0;
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        row->Indicator = c.before;
        CallLog platform;
        EXPECT_EQ(row->HandleEvent(&c.event), S_OK);
        EXPECT_EQ(row->Indicator.load(), c.after);
        EXPECT_EQ(platform.Count(CeCallCreateThread), 1);

        const std::vector<RepaintCall> seen = WaitForCalls(calls + 2);
        ASSERT_EQ(seen.size(), calls + 2);
        EXPECT_EQ(seen[calls].thread, hostThread);
        EXPECT_EQ(seen[calls].seen, c.seenByTheFirstRequest);
        EXPECT_NE(seen[calls + 1].thread, hostThread);
        EXPECT_EQ(seen[calls + 1].seen, IndicatorNone);
        calls += 2;
        EXPECT_EQ(player.WaitFor(c.player.size()), c.player);
        player.Clear();
        EXPECT_TRUE(WaitUntil(ResetThreadsEnded));
        EXPECT_EQ(row->Indicator.load(), IndicatorNone);
    }
}

TEST_F(RowEvents, OtherKeysAndKindsDoNothing) {
    struct Case {
        const char* name;
        HostEvent event;
    } cases[] = {
        {"Up", KeyEvent(VK_UP)},
        {"Down", KeyEvent(VK_DOWN)},
        {"Return", KeyEvent(VK_RETURN)},
        {"key 0", KeyEvent(0)},
        {"Right in the high byte", KeyEvent(VK_RIGHT << 8)},
        {"kind 4", KindEvent(4)},
        {"kind 0xFFFFFFFF", KindEvent(0xFFFFFFFF)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        row->Indicator = IndicatorNext;
        CallLog platform;
        EXPECT_EQ(row->HandleEvent(&c.event), S_OK);
        EXPECT_EQ(row->Indicator.load(), IndicatorNext);
        EXPECT_EQ(platform.Count(CeCallCreateThread), 0);
        EXPECT_EQ(platform.Count(CeCallFindWindow), 0) << "no player command";
    }
    EXPECT_TRUE(host->Calls().empty());
    EXPECT_EQ(row->HandleEvent(nullptr), E_POINTER);
}

TEST_F(RowEvents, TheKeyCodeIsTheLowSixteenBitsOnly) {
    HostEvent event = KindEvent(HostEventKey);
    const DWORD word = VK_RIGHT | 0xABCD0000u;
    std::memcpy(reinterpret_cast<BYTE*>(&event) + 4, &word, sizeof word);
    EXPECT_EQ(row->HandleEvent(&event), S_OK);
    EXPECT_EQ(row->Indicator.load(), IndicatorNext);
    EXPECT_EQ(player.WaitFor(1), (std::vector<Received>{{WM_COMMAND, 40031, 0, false}}));
}

TEST_F(RowEvents, WithoutAHostTheCommandStillReachesThePlayer) {
    EXPECT_EQ(row->SetSite(nullptr), S_OK);
    host->SetHeld(false);
    HostEvent left = KeyEvent(VK_LEFT);
    EXPECT_EQ(row->HandleEvent(&left), S_OK);
    EXPECT_EQ(player.WaitFor(3).size(), 3u);
    EXPECT_TRUE(WaitUntil(ResetThreadsEnded));
    EXPECT_EQ(row->Indicator.load(), IndicatorNone) << "the reset thread still clears the glyph";
    EXPECT_TRUE(host->Calls().empty());
}

// The host's last Release destroys the row at once, on the host's thread,
// which gets its reference back there; the module stays locked until the
// reset threads have ended, and they ask nobody for anything.
TEST_F(RowEvents, AReleasedRowGoesAtOnceAndItsResetThreadsTouchNothing) {
    HostEvent right = KeyEvent(VK_RIGHT);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(row->HandleEvent(&right), S_OK);
    EXPECT_EQ(row->Release(), 0u) << "no reset thread holds the row";
    row = nullptr;
    EXPECT_EQ(host->References(), 1) << "the row gave its host back";
    EXPECT_EQ(host->ForeignReferenceChanges(), 0);
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE) << "reset threads are pending";

    EXPECT_TRUE(WaitUntil([] { return DllCanUnloadNow() == S_OK; }));
    EXPECT_EQ(host->Calls().size(), 3u) << "only the commands' own requests";
    EXPECT_EQ(host->ForeignReferenceChanges(), 0);
}

// Once SetSite has given a host up, reset threads that were already asleep
// ask the row's new host, or nobody.
TEST_F(RowEvents, AHostThatSetSiteGaveUpIsNotCalledAgain) {
    TestHost* second = new TestHost(row);
    HostEvent action = KindEvent(HostEventAction);
    EXPECT_EQ(row->HandleEvent(&action), S_OK);
    Site(second);
    host->SetHeld(false);
    EXPECT_EQ(host->References(), 1) << "given back at once";
    EXPECT_EQ(row->HandleEvent(&action), S_OK);
    EXPECT_EQ(row->SetSite(nullptr), S_OK);
    second->SetHeld(false);

    EXPECT_TRUE(WaitUntil(ResetThreadsEnded));
    EXPECT_EQ(host->Calls().size(), 1u) << "only the first command's own request";
    EXPECT_EQ(second->Calls().size(), 1u) << "only the second command's own request";
    EXPECT_EQ(host->CallsWhileNotHeld(), 0);
    EXPECT_EQ(second->CallsWhileNotHeld(), 0);
    EXPECT_EQ(second->References(), 1);
    second->Release();
}

TEST_F(RowEvents, AResetThreadAsksTheHostSitedWhenItWakes) {
    TestHost* second = new TestHost(row);
    HostEvent right = KeyEvent(VK_RIGHT);
    EXPECT_EQ(row->HandleEvent(&right), S_OK);
    Site(second);
    host->SetHeld(false);
    EXPECT_TRUE(WaitUntil(ResetThreadsEnded));
    ASSERT_EQ(second->Calls().size(), 1u);
    EXPECT_NE(second->Calls()[0].thread, hostThread);
    EXPECT_EQ(second->Calls()[0].seen, IndicatorNone);
    EXPECT_EQ(row->SetSite(nullptr), S_OK);
    second->Release();
}

// The paint record's flag, device context and rectangle reach the painter:
// any nonzero flag paints the row selected.
TEST(RowPaintEvent, PaintsWithTheRecordsFlagDeviceContextAndRectangle) {
    RowObject object;
    for (BOOL selected : {0, 1, 7}) {
        SCOPED_TRACE(selected);
        std::unique_ptr<Canvas> dispatched = HostScreen();
        std::unique_ptr<Canvas> direct = HostScreen();
        HostEvent event = KindEvent(HostEventPaint);
        event.Dc = dispatched->Dc();
        event.Selected = selected;
        event.Bounds = kRow;
        object.row->Indicator = IndicatorNext;
        EXPECT_EQ(object.row->HandleEvent(&event), S_OK);
        EXPECT_EQ(object.row->Indicator.load(), IndicatorNext);
        object.Paint(*direct, selected != 0, IndicatorNext);
        EXPECT_TRUE(dispatched->SameAs(*direct));
    }
}

} // namespace
} // namespace rowtest
