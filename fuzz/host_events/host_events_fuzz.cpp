// Host event records of any bytes, one after another, through HandleEvent of
// a sited row: keys and actions reach a player window of this process, paint
// events (any rectangle, selected or not) go into a real memory DC, other
// kinds do nothing. The platform clock runs fast, so that reset threads end
// at once; each input ends with the row released and every GDI object back.
#include <windows.h>

#include <ceplatform/clock.h>
#include <ceplatform/gdi.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "plugin/player_row_plugin.h"
#include "resources/resource.h"
#include "server/module_state.h"
#include "support/canvas.h"
#include "support/fake_row_host.h"
#include "support/player_window.h"

namespace {

constexpr size_t kMaxEvents = 64;

struct World {
    Canvas screen{176, 60};
    qtp::test::PlayerWindow player;
    // The fuzzer's own reference keeps it for the life of the process.
    qtp::test::FakeRowHost* host = [] {
        qtp::test::FakeRowHost::Options options;
        options.keepCalls = false;
        return new qtp::test::FakeRowHost(options);
    }();

    World() {
        CeSetClockScale(1000000);
        moduleInstance = GetModuleHandleW(nullptr); // the icon is in this program's resources
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* const world = new World;
    const DWORD objects = CeGdiObjectCount();

    PlayerRowPlugin* row = new PlayerRowPlugin;
    RowSettings& settings = row->Settings;
    settings.LogFont.lfHeight = -12;
    settings.LogFont.lfWeight = FW_BOLD;
    std::memcpy(settings.LogFont.lfFaceName, u"DejaVu Sans", sizeof(u"DejaVu Sans"));
    settings.Font = CreateFontIndirectW(&settings.LogFont);
    settings.IconBitmap = LoadBitmapW(moduleInstance, MAKEINTRESOURCEW(IDB_ROW_ICON));
    settings.PaddingLeft = 4;
    row->SetSite(world->host);

    for (size_t at = 0; at + sizeof(HostEvent) <= size && at / sizeof(HostEvent) < kMaxEvents;
         at += sizeof(HostEvent)) {
        HostEvent event;
        std::memcpy(&event, data + at, sizeof(event));
        if (event.Kind == HostEventPaint) event.Dc = world->screen.Dc();
        if (row->HandleEvent(&event) != S_OK) std::abort();
    }

    while (InterlockedCompareExchange(&moduleResetThreads, 0, 0) != 0)
        std::this_thread::yield(); // the reset threads have ended
    row->SetSite(nullptr);
    row->Release();
    if (world->host->References() != 1) std::abort(); // the row gave its host back
    if (CeGdiObjectCount() != objects) std::abort();
    world->player.Clear(); // a long run keeps no list of commands
    return 0;
}
