// The row under the different ways a home screen may be written, for each
// command: a host that posts its repaint requests to its own thread, one
// that sends them there, one that gives up the row's site from inside the
// reset thread's request, one that lets the row go from another thread, and
// one whose reference count is a plain integer. Whatever the host, the row
// never hangs it, goes with the host's last Release on the thread that made
// it, gives the host back there, and a reset thread that wakes later touches
// nothing of it. Both builds run it; ThreadSanitizer runs it too.
#include "module/row/test_host.h"
#include "server/exports.h"
#include "support/player_window.h"
#include "support/test_clock.h"

#ifndef _WIN32
#include "support/private_desktop.h"
#endif

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace rowtest {
namespace {

#ifndef _WIN32
const auto* const desktop = ::testing::AddGlobalTestEnvironment(new user_test::PrivateDesktop);
#endif

using qtp::test::HostCounting;
using qtp::test::HostDelivery;

constexpr HROW kRowHandle = 0x7A11;

enum class Personality {
    Posts,
    SendsToItsOwnThread,
    GivesUpTheSiteInTheResetsCall,
    ReleasesOnAnotherThread,
    PlainCounts
};

struct Command {
    const char* name;
    HostEvent event;
    IndicatorState glyph;
};

const Command kCommands[] = {
    {"Action", {HostEventAction, {}, 0, {}}, IndicatorPlayPause},
    {"Right", {HostEventKey, {VK_RIGHT}, 0, {}}, IndicatorNext},
    {"Left", {HostEventKey, {VK_LEFT}, 0, {}}, IndicatorPrevious},
};

const char* NameOf(Personality personality) {
    switch (personality) {
    case Personality::Posts: return "Posts";
    case Personality::SendsToItsOwnThread: return "SendsToItsOwnThread";
    case Personality::GivesUpTheSiteInTheResetsCall: return "GivesUpTheSiteInTheResetsCall";
    case Personality::ReleasesOnAnotherThread: return "ReleasesOnAnotherThread";
    case Personality::PlainCounts: return "PlainCounts";
    }
    return "?";
}

// A row that notes the thread its destructor runs on.
class WatchedRow final : public PlayerRowPlugin {
public:
    explicit WatchedRow(std::atomic<DWORD>* destroyedOn) : destroyedOn_(destroyedOn) {}
    ~WatchedRow() override { destroyedOn_->store(GetCurrentThreadId()); }

private:
    std::atomic<DWORD>* destroyedOn_;
};

// A row that hangs its host fails the case at once instead of hanging the
// test: after two minutes the program ends with the case's name.
class HangGuard {
public:
    explicit HangGuard(std::string what)
        : thread_([this, what] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (ended_.wait_for(lock, std::chrono::minutes(2), [this] { return done_; })) return;
              std::fprintf(stderr, "%s: the host's thread hangs\n", what.c_str());
              std::fflush(stderr);
              std::_Exit(3);
          }) {}
    ~HangGuard() {
        {
            std::lock_guard<std::mutex> hold(mutex_);
            done_ = true;
        }
        ended_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::thread thread_;
};

// The host's thread waiting as a host does: handling what reaches it. Its
// millisecond sleeps let emulated time reach the resets.
bool PumpUntil(const std::function<bool()>& done) {
    return WaitUntil([&] {
        TestHost::Pump();
        return done();
    });
}

class HostPersonality : public ::testing::TestWithParam<std::tuple<Personality, int>> {
protected:
    void SetUp() override { ASSERT_EQ(DllCanUnloadNow(), S_OK); }

    qtp::test::TestClock clock;
    qtp::test::PlayerWindow player;
};

TEST_P(HostPersonality, TheRowNeverHangsTheHostAndGoesWithItsLastRelease) {
    const Personality personality = std::get<0>(GetParam());
    const Command& command = kCommands[std::get<1>(GetParam())];
    HangGuard guard(std::string(NameOf(personality)) + "/" + command.name);
    const DWORD hostThread = GetCurrentThreadId();

    std::atomic<DWORD> destroyedOn{0};
    WatchedRow* row = new WatchedRow(&destroyedOn);
    row->RowHandle = kRowHandle;
    TestHost::Options options;
    if (personality == Personality::Posts) options.delivery = HostDelivery::Post;
    if (personality == Personality::SendsToItsOwnThread) options.delivery = HostDelivery::Send;
    if (personality == Personality::PlainCounts) options.counting = HostCounting::Plain;
    if (personality == Personality::GivesUpTheSiteInTheResetsCall)
        options.onForeignCall = [row] { EXPECT_EQ(row->SetSite(nullptr), S_OK); };
    TestHost* host = new TestHost(row, options);
    host->SetHeld(true);
    ASSERT_EQ(row->SetSite(host), S_OK);
    HostEvent event = command.event;

    // First the reset's own request reaches the host its way.
    EXPECT_EQ(row->HandleEvent(&event), S_OK);
    EXPECT_EQ(row->Indicator.load(), command.glyph);
    switch (personality) {
    case Personality::Posts: EXPECT_TRUE(PumpUntil([&] { return host->Calls().size() == 2; })); break;
    case Personality::SendsToItsOwnThread:
        // The host's thread gives the site up while the reset thread waits
        // for it to take the request: the row must handle it meanwhile.
        EXPECT_TRUE(WaitUntil([&] { return host->ForeignCallsStarted() == 1; }));
        EXPECT_EQ(row->SetSite(nullptr), S_OK);
        host->SetHeld(false);
        EXPECT_EQ(host->ForeignCallsEnded(), 1) << "given up only once the call had ended";
        break;
    case Personality::GivesUpTheSiteInTheResetsCall:
        EXPECT_TRUE(WaitUntil([&] { return host->ForeignCallsEnded() == 1; }));
        host->SetHeld(false);
        break;
    default: EXPECT_TRUE(WaitUntil([&] { return host->Calls().size() == 2; })); break;
    }
    const std::vector<RepaintCall> calls = host->Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].seen, IndicatorNone);
    EXPECT_EQ(calls[1].delivered, options.delivery != HostDelivery::Direct) << "handled on the host's thread";
    EXPECT_EQ(calls[1].row, kRowHandle);

    // Then the host lets the row go while a reset sleeps: the test thread
    // does not wait until it has.
    EXPECT_EQ(row->HandleEvent(&event), S_OK);
    DWORD releasingThread = hostThread;
    if (personality == Personality::ReleasesOnAnotherThread) {
        std::thread other([&] {
            releasingThread = GetCurrentThreadId();
            row->Release();
        });
        other.join();
    } else {
        EXPECT_EQ(row->Release(), 0u) << "no reset thread holds the row";
    }
    EXPECT_EQ(destroyedOn.load(), releasingThread) << "the row went with the host's last Release, on its thread";
    EXPECT_EQ(host->References(), 1) << "the row holds no reference on the host any more";
    const std::size_t callsWhenGone = host->Calls().size();
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE) << "a pending reset keeps the module";

    // The host goes about its business, its count changed on its own thread
    // alone, while the reset thread wakes.
    EXPECT_TRUE(PumpUntil([&] {
        host->AddRef();
        host->Release();
        return ResetThreadsEnded();
    }));
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
    EXPECT_EQ(host->Calls().size(), callsWhenGone) << "a reset that woke after the row had gone asked nothing";
    EXPECT_EQ(host->CallsWhileNotHeld(), 0);
    switch (personality) {
    case Personality::GivesUpTheSiteInTheResetsCall:
        // The host asked for it there.
        EXPECT_EQ(host->ForeignReferenceChanges(), 1);
        EXPECT_EQ(host->ForeignReferenceThread(), calls[1].thread);
        break;
    case Personality::ReleasesOnAnotherThread:
        EXPECT_EQ(host->ForeignReferenceChanges(), 1);
        EXPECT_EQ(host->ForeignReferenceThread(), releasingThread);
        break;
    default: EXPECT_EQ(host->ForeignReferenceChanges(), 0) << "the host's count changed only on its own thread"; break;
    }
    EXPECT_EQ(host->Release(), 0u);
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<Personality, int>>& info) {
    return std::string(NameOf(std::get<0>(info.param))) + "_" + kCommands[std::get<1>(info.param)].name;
}

INSTANTIATE_TEST_SUITE_P(EveryHostAndCommand, HostPersonality,
                         ::testing::Combine(::testing::Values(Personality::Posts, Personality::SendsToItsOwnThread,
                                                              Personality::GivesUpTheSiteInTheResetsCall,
                                                              Personality::ReleasesOnAnotherThread,
                                                              Personality::PlainCounts),
                                            ::testing::Range(0, 3)),
                         CaseName);

} // namespace
} // namespace rowtest
