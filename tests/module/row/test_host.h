// A home screen as far as one row sees it: the tests' configurable host,
// noting the watched row's indicator with every repaint request.
#pragma once

#include "plugin/player_row_plugin.h"
#include "server/module_state.h"
#include "support/fake_row_host.h"

#include <windows.h>

#include <functional>

namespace rowtest {

using RepaintCall = qtp::test::HostCall;

class TestHost final : public qtp::test::FakeRowHost {
public:
    // `watched`: the row whose indicator each call notes; may be null.
    explicit TestHost(const PlayerRowPlugin* watched = nullptr, Options options = {})
        : FakeRowHost(Watching(watched, std::move(options))) {}

private:
    static Options Watching(const PlayerRowPlugin* watched, Options options) {
        if (watched) options.probe = [watched] { return static_cast<LONG>(watched->Indicator.load()); };
        return options;
    }
    ~TestHost() override = default;
};

// Polls until `done` holds, looking once every platform millisecond, for at
// most a minute of platform time: on emulated time the threads that `done`
// waits for run whenever the test thread sleeps.
inline bool WaitUntil(const std::function<bool()>& done) {
    for (DWORD waited = 0; !done(); ++waited) {
        if (waited == 60000) return false;
        Sleep(1);
    }
    return true;
}

// A row's reference count, read as the interlocked word it is.
inline LONG ReferencesOf(PlayerRowPlugin* row) { return InterlockedCompareExchange(&row->RefCount, 0, 0); }

// Every reset thread that was started has ended.
inline bool ResetThreadsEnded() { return InterlockedCompareExchange(&moduleResetThreads, 0, 0) == 0; }

} // namespace rowtest
