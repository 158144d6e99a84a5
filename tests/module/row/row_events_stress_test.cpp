// Many commands in quick succession, with the row re-sited and released
// while its reset threads sleep. Built with ThreadSanitizer as well: no
// race, no host called after the row gave it up, no object used after its
// release, and every row, host and lock gone once the threads have ended.
#include "module/row/test_host.h"
#include "contract/class_id.h"
#include "server/exports.h"
#include "server/module_state.h"
#include "support/private_desktop.h"
#include "support/player_window.h"

#include <ceplatform/clock.h>
#include <ceplatform/gdi.h>

namespace rowtest {
namespace {

const auto* const desktop = ::testing::AddGlobalTestEnvironment(new user_test::PrivateDesktop);

constexpr int kRows = 24;
constexpr int kCommandsPerRow = 24;
constexpr int kCommandsPerSite = 4;

// A row with a font and an icon of its own, made by a Load from an empty
// stream: the reset thread that destroys the row deletes them.
PlayerRowPlugin* CreateRow(IClassFactory* factory) {
    IRowPlugin* main = nullptr;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IRowPlugin, reinterpret_cast<void**>(&main)), S_OK);
    auto* row = static_cast<PlayerRowPlugin*>(main);
    IStream* empty = nullptr;
    EXPECT_EQ(CreateStreamOnHGlobal(NULL, TRUE, &empty), S_OK);
    if (row && empty) {
        EXPECT_EQ(row->Load(empty), S_OK);
    }
    if (empty) empty->Release();
    return row;
}

TEST(RowStress, CommandsWhileTheRowIsResitedAndReleased) {
    ASSERT_EQ(DllCanUnloadNow(), S_OK);
    ASSERT_EQ(TestHost::Live().load(), 0);
    // The icon comes from the resources linked into this program.
    moduleInstance = GetModuleHandleW(nullptr);
    const DWORD gdiObjects = CeGdiObjectCount();
    // On emulated time every reset thread sleeps until the commands are
    // given: threads of several rows and sites overlap.
    ASSERT_TRUE(CeStartEmulatedTime()) << GetLastError();
    qtp::test::PlayerWindow player;
    IClassFactory* factory = nullptr;
    ASSERT_EQ(DllGetClassObject(CLSID_PlayerRowPlugin, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);

    std::atomic<int> callsWhileNotHeld{0};
    std::atomic<int> calls{0};
    const HostEvent commands[] = {{HostEventAction, {}, 0, {}},
                                  {HostEventKey, {VK_RIGHT}, 0, {}},
                                  {HostEventKey, {VK_LEFT}, 0, {}}};
    for (int r = 0; r < kRows; ++r) {
        PlayerRowPlugin* row = CreateRow(factory);
        ASSERT_NE(row, nullptr);
        row->RowHandle = static_cast<HROW>(r + 1);
        TestHost* sited = nullptr;
        for (int c = 0; c < kCommandsPerRow; ++c) {
            if (c % kCommandsPerSite == 0) {
                // Every third site is none at all.
                TestHost* next = (c / kCommandsPerSite) % 3 == 2 ? nullptr : new TestHost(row);
                if (next) next->SetHeld(true);
                EXPECT_EQ(row->SetSite(next), S_OK);
                if (sited) {
                    // Given up: the row must not call it again, and once the
                    // test lets it go it is gone.
                    sited->SetHeld(false);
                    callsWhileNotHeld += sited->CallsWhileNotHeld();
                    calls += static_cast<int>(sited->Calls().size());
                    sited->Release();
                }
                sited = next;
            }
            HostEvent event = commands[(r + c) % 3];
            EXPECT_EQ(row->HandleEvent(&event), S_OK);
        }
        // Released still sited and with reset threads asleep: the row lives
        // on for them and gives its host back when the last one ends.
        if (sited) sited->Release();
        row->Release();
    }
    factory->Release();

    EXPECT_TRUE(WaitUntil([] { return DllCanUnloadNow() == S_OK; })) << "every row and lock gone";
    EXPECT_TRUE(WaitUntil([] { return TestHost::Live().load() == 0; })) << "every host given back";
    EXPECT_EQ(CeGdiObjectCount(), gdiObjects) << "every row's font and icon deleted";
    EXPECT_EQ(callsWhileNotHeld.load(), 0);
    EXPECT_GT(calls.load(), 0);
    EXPECT_GE(player.WaitFor(kRows * kCommandsPerRow).size(), static_cast<std::size_t>(kRows * kCommandsPerRow))
        << "every command reached the player";
    CeStopEmulatedTime();
    moduleInstance = NULL;
}

} // namespace
} // namespace rowtest
