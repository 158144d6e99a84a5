// The row's site: only the site's IRowHost is kept, the held one is given up
// before a new one is asked for, and GetSite asks through the held one.
#include <gtest/gtest.h>

#include "plugin/player_row_plugin.h"
#include "support/fake_row_host.h"

#include <string>
#include <vector>

namespace {

using Log = qtp::test::CallLog;
using qtp::test::FakeRowHost;

void* const kSentinel = reinterpret_cast<void*>(0x1);

// A host that notes its calls in `log` under `name`; the test holds one
// reference of its own.
FakeRowHost* MakeHost(const std::string& name, Log& log) {
    FakeRowHost::Options options;
    options.log = &log;
    options.name = name;
    return new FakeRowHost(options);
}

// A site that hands out its host interface, when it has one, and nothing
// else; failed queries answer `failure` and leave junk in the output, which
// the row must not keep.
class FakeSite : public IUnknown {
public:
    FakeSite(std::string name, Log& log, FakeRowHost* host, HRESULT failure = E_NOINTERFACE)
        : name_(std::move(name)), log_(log), host_(host), failure_(failure) {}

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        log_.push_back(name_ + ".QueryInterface");
        if (host_ && IsEqualIID(iid, IID_IRowHost)) {
            *out = static_cast<IRowHost*>(host_);
            host_->AddRef();
            return S_OK;
        }
        *out = kSentinel;
        return failure_;
    }
    STDMETHODIMP_(ULONG) AddRef() override {
        log_.push_back(name_ + ".AddRef");
        return 2;
    }
    STDMETHODIMP_(ULONG) Release() override {
        log_.push_back(name_ + ".Release");
        return 1;
    }

private:
    std::string name_;
    Log& log_;
    FakeRowHost* host_;
    HRESULT failure_;
};

class RowSiteTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (row) row->Release();
        EXPECT_EQ(host1->Release(), 0u);
        EXPECT_EQ(host2->Release(), 0u);
    }

    // The references that others than the test hold.
    static LONG Held(const FakeRowHost* host) { return host->References() - 1; }

    Log log;
    FakeRowHost* host1 = MakeHost("host1", log);
    FakeRowHost* host2 = MakeHost("host2", log);
    FakeSite site1{"site1", log, host1};
    FakeSite site2{"site2", log, host2};
    PlayerRowPlugin* row = new PlayerRowPlugin;
};

TEST_F(RowSiteTest, GetSiteWithoutASiteFails) {
    void* out = kSentinel;
    EXPECT_EQ(row->GetSite(IID_IUnknown, &out), E_FAIL);
    EXPECT_EQ(out, nullptr);
}

TEST_F(RowSiteTest, ClearingAnAbsentSiteReleasesNothing) {
    EXPECT_EQ(row->SetSite(nullptr), S_OK);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(row->Host, nullptr);
}

TEST_F(RowSiteTest, KeepsOnlyTheSitesHostInterface) {
    EXPECT_EQ(row->SetSite(&site1), S_OK);
    EXPECT_EQ(row->Host, host1);
    EXPECT_EQ(Held(host1), 1);
    EXPECT_EQ(log, (Log{"site1.QueryInterface", "host1.AddRef"}))
        << "the site itself is neither kept nor referenced; the host only by the site's answer";
}

TEST_F(RowSiteTest, GivesUpTheHeldHostBeforeAskingTheNextSite) {
    row->SetSite(&site1);
    EXPECT_EQ(row->SetSite(&site2), S_OK);
    EXPECT_EQ(log,
              (Log{"site1.QueryInterface", "host1.AddRef", "host1.Release", "site2.QueryInterface", "host2.AddRef"}));
    EXPECT_EQ(Held(host1), 0);
    EXPECT_EQ(row->Host, host2);
    EXPECT_EQ(row->SetSite(nullptr), S_OK);
    EXPECT_EQ(Held(host2), 0);
    EXPECT_EQ(row->Host, nullptr);
}

TEST_F(RowSiteTest, SiteWithoutHostInterfaceLeavesNoHost) {
    for (HRESULT failure : {E_NOINTERFACE, E_UNEXPECTED}) {
        FakeSite bare{"bare", log, nullptr, failure};
        row->SetSite(&site1);
        log.clear();
        EXPECT_EQ(row->SetSite(&bare), failure) << "the site's own answer";
        EXPECT_EQ(log, (Log{"host1.Release", "bare.QueryInterface"}));
        EXPECT_EQ(row->Host, nullptr) << "junk from a failed query is not kept";
        void* out = kSentinel;
        EXPECT_EQ(row->GetSite(IID_IRowHost, &out), E_FAIL);
        EXPECT_EQ(out, nullptr);
    }
    EXPECT_EQ(Held(host1), 0);
}

TEST_F(RowSiteTest, GetSiteAsksTheHeldHost) {
    row->SetSite(&site1);
    log.clear();
    void* out = kSentinel;
    EXPECT_EQ(row->GetSite(IID_IRowHost, &out), S_OK);
    EXPECT_EQ(out, static_cast<IRowHost*>(host1));
    EXPECT_EQ(Held(host1), 2);
    static_cast<IUnknown*>(out)->Release();
    out = kSentinel;
    EXPECT_EQ(row->GetSite(IID_IStream, &out), E_NOINTERFACE) << "the host's own answer";
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(log, (Log{"host1.QueryInterface", "host1.Release", "host1.QueryInterface"}));
    EXPECT_EQ(Held(host1), 1);
}

TEST_F(RowSiteTest, LastReleaseGivesBackTheHostReference) {
    row->SetSite(&site1);
    row->Release();
    row = nullptr;
    EXPECT_EQ(Held(host1), 0);
}

} // namespace
