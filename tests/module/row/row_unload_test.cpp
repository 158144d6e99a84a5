// The built module, loaded through COM as a host loads it: a row released
// while its reset thread sleeps keeps the module loaded until that thread
// lets it go, under a host that frees unused modules as fast as it can.
#include "contract/class_id.h"
#include "module/row/test_host.h"
#include "support/child_process.h"
#include "support/exported.h"
#include "support/wide_text.h"

#include <ceplatform/clock.h>
#include <ceplatform/com.h>
#include <ole2.h>

#include <gtest/gtest.h>

namespace rowtest {
namespace {

using ServerFunction = HRESULT(STDAPICALLTYPE*)();

TEST(RowUnload, APendingResetThreadKeepsTheModuleUntilItEnds) {
    HMODULE module = LoadLibraryW(qtp::test::Wide(qtp::test::BinFile("QTP_HomePlugin.dll")).c_str());
    ASSERT_TRUE(module);
    ASSERT_EQ(qtp::test::Exported<ServerFunction>(module, "DllRegisterServer")(), S_OK);
    FreeLibrary(module);
    ASSERT_EQ(CeLoadedServerCount(), 0u);
    // On emulated time the 2000 ms reset is still pending when the test lets
    // the row go, however slow the machine, and comes at once after.
    ASSERT_TRUE(CeStartEmulatedTime()) << GetLastError();
    ASSERT_EQ(CoInitialize(nullptr), S_OK); // as a host has it

    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        IRowPlugin* row = nullptr;
        ASSERT_EQ(CoCreateInstance(CLSID_PlayerRowPlugin, nullptr, CLSCTX_INPROC_SERVER, IID_IRowPlugin,
                                   reinterpret_cast<void**>(&row)),
                  S_OK);
        TestHost* host = new TestHost;
        host->SetHeld(true);
        ASSERT_EQ(row->SetSite(host), S_OK);
        // No player runs: the command waits for one briefly.
        HostEvent right = {};
        right.Kind = HostEventKey;
        right.KeyCode = VK_RIGHT;
        EXPECT_EQ(row->HandleEvent(&right), S_OK);
        EXPECT_EQ(row->Release(), 0u) << "the host's Release is the row's last";
        EXPECT_EQ(host->References(), 1) << "the row gave its host back";
        CoFreeUnusedLibraries();
        EXPECT_EQ(CeLoadedServerCount(), 1u) << "a pending reset thread keeps the module";
        // Freed the moment the module lets go, while its last thread ends
        // (the test thread's millisecond sleeps let time reach the reset).
        while (CeLoadedServerCount() != 0) {
            CoFreeUnusedLibraries();
            Sleep(1);
        }
        EXPECT_EQ(host->Calls().size(), 1u) << "the thread of a row that has gone asks nobody";
        host->Release();
    }
    EXPECT_TRUE(WaitUntil([] { return TestHost::Live().load() == 0; }));
    CoUninitialize();
    CeStopEmulatedTime();
}

} // namespace
} // namespace rowtest
