// The row's site: only the site's IRowHost is kept, the held one is given up
// before a new one is asked for, and GetSite asks through the held one.
#include <gtest/gtest.h>

#include "plugin/player_row_plugin.h"

#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

void* const kSentinel = reinterpret_cast<void*>(0x1);

// A host interface that records its calls and counts its references.
class FakeHost : public IRowHost {
public:
    FakeHost(std::string name, Log& log) : name_(std::move(name)), log_(log) {}

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        log_.push_back(name_ + ".QueryInterface");
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IRowHost)) {
            *out = static_cast<IRowHost*>(this);
            ++references;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override {
        log_.push_back(name_ + ".AddRef");
        return ++references;
    }
    STDMETHODIMP_(ULONG) Release() override {
        log_.push_back(name_ + ".Release");
        return --references;
    }
    STDMETHODIMP InvalidateRow(HROW row, LONG value) override {
        log_.push_back(name_ + ".InvalidateRow");
        return S_OK;
    }

    LONG references = 0;

private:
    std::string name_;
    Log& log_;
};

// A site that hands out its host interface, when it has one, and nothing
// else; failed queries answer `failure` and leave junk in the output, which
// the row must not keep.
class FakeSite : public IUnknown {
public:
    FakeSite(std::string name, Log& log, FakeHost* host, HRESULT failure = E_NOINTERFACE)
        : name_(std::move(name)), log_(log), host_(host), failure_(failure) {}

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        log_.push_back(name_ + ".QueryInterface");
        if (host_ && IsEqualIID(iid, IID_IRowHost)) {
            *out = static_cast<IRowHost*>(host_);
            ++host_->references;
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
    FakeHost* host_;
    HRESULT failure_;
};

class RowSiteTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (row) row->Release();
    }

    Log log;
    FakeHost host1{"host1", log};
    FakeHost host2{"host2", log};
    FakeSite site1{"site1", log, &host1};
    FakeSite site2{"site2", log, &host2};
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
    EXPECT_EQ(row->Host, &host1);
    EXPECT_EQ(host1.references, 1);
    EXPECT_EQ(log, (Log{"site1.QueryInterface"})) << "the site itself is neither kept nor referenced";
}

TEST_F(RowSiteTest, GivesUpTheHeldHostBeforeAskingTheNextSite) {
    row->SetSite(&site1);
    EXPECT_EQ(row->SetSite(&site2), S_OK);
    EXPECT_EQ(log, (Log{"site1.QueryInterface", "host1.Release", "site2.QueryInterface"}));
    EXPECT_EQ(host1.references, 0);
    EXPECT_EQ(row->Host, &host2);
    EXPECT_EQ(row->SetSite(nullptr), S_OK);
    EXPECT_EQ(host2.references, 0);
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
    EXPECT_EQ(host1.references, 0);
}

TEST_F(RowSiteTest, GetSiteAsksTheHeldHost) {
    row->SetSite(&site1);
    log.clear();
    void* out = kSentinel;
    EXPECT_EQ(row->GetSite(IID_IRowHost, &out), S_OK);
    EXPECT_EQ(out, static_cast<IRowHost*>(&host1));
    EXPECT_EQ(host1.references, 2);
    static_cast<IUnknown*>(out)->Release();
    out = kSentinel;
    EXPECT_EQ(row->GetSite(IID_IStream, &out), E_NOINTERFACE) << "the host's own answer";
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(log, (Log{"host1.QueryInterface", "host1.Release", "host1.QueryInterface"}));
    EXPECT_EQ(host1.references, 1);
}

TEST_F(RowSiteTest, LastReleaseGivesBackTheHostReference) {
    row->SetSite(&site1);
    row->Release();
    row = nullptr;
    EXPECT_EQ(host1.references, 0);
}

} // namespace
