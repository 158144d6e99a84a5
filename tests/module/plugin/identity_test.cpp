// A row's identity: which face answers which interface, one reference count
// for both faces, its state when new and its fixed answers.
#include <gtest/gtest.h>

#include "plugin/player_row_plugin.h"
#include "server/module_state.h"

#include <cstring>

namespace {

// Checks a row through two interface pointers to the same object, the main face and the
// persistence face. The fixture makes the row with one reference, and a test must give back what
// it takes, because TearDown expects its own Release to be the last and the module's count to
// return to its start. The query table runs through both faces and compares addresses and the
// reference count after each query. The sentinel here is a non-null value that marks an output
// pointer nobody has written.
void* const kSentinel = reinterpret_cast<void*>(0x1);

// Main and Persistence name the address a query must return, while Nothing means E_NOINTERFACE, a
// nulled output and an unchanged count.
enum class Expect { Main, Persistence, Nothing };

// Ends in 0x47 where IPersistStream ends in 0x46, so a comparison that stopped short of the last
// byte would wrongly match.
const IID kPersistStreamLastByteChanged = {0x00000109,
                                           0x0000,
                                           0x0000,
                                           {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x47}};
const IID kRowPluginFirstByteChanged = {0x7F0C58E8, 0x4F30, 0x47BB, {0x96, 0x93, 0xD7, 0x78, 0xE9, 0x99, 0xC4, 0x33}};

struct QueryCase {
    const char* name;
    const IID* iid;
    Expect face;
} const kQueries[] = {
    {"IUnknown", &IID_IUnknown, Expect::Main},
    {"IObjectWithSite", &IID_IObjectWithSite, Expect::Main},
    {"IRowPlugin", &IID_IRowPlugin, Expect::Main},
    {"IPersist", &IID_IPersist, Expect::Persistence},
    {"IPersistStream", &IID_IPersistStream, Expect::Persistence},
    {"IClassFactory", &IID_IClassFactory, Expect::Nothing},
    {"IStream", &IID_IStream, Expect::Nothing},
    {"IDispatch", &IID_IDispatch, Expect::Nothing},
    {"IRowHost", &IID_IRowHost, Expect::Nothing},
    {"IXMLDOMNode", &IID_IXMLDOMNode, Expect::Nothing},
    {"IPersistStream, last byte changed", &kPersistStreamLastByteChanged, Expect::Nothing},
    {"IRowPlugin, first byte changed", &kRowPluginFirstByteChanged, Expect::Nothing},
};

class RowIdentityTest : public ::testing::Test {
protected:
    void SetUp() override {
        startLocks_ = moduleLockCount;
        row = new PlayerRowPlugin;
        // These two assignments convert the row to different bases, which lie at different
        // addresses inside the one object.
        main = row;
        persistence = row;
    }
    void TearDown() override {
        // A result other than zero means that a test kept a reference or gave back one too many.
        EXPECT_EQ(main->Release(), 0u);
        EXPECT_EQ(moduleLockCount, startLocks_);
    }

    PlayerRowPlugin* row;
    IRowPlugin* main;
    IPersistStream* persistence;

private:
    LONG startLocks_;
};

TEST_F(RowIdentityTest, BothFacesAnswerFromOneTable) {
    struct Entry {
        const char* name;
        IUnknown* face;
    } entries[] = {{"main face", main}, {"persistence face", persistence}};
    for (const Entry& entry : entries) {
        for (const QueryCase& c : kQueries) {
            void* out = kSentinel;
            HRESULT hr = entry.face->QueryInterface(*c.iid, &out);
            if (c.face == Expect::Nothing) {
                EXPECT_EQ(hr, E_NOINTERFACE) << entry.name << ", " << c.name;
                EXPECT_EQ(out, nullptr) << entry.name << ", " << c.name;
                EXPECT_EQ(row->RefCount, 1) << entry.name << ", " << c.name;
                continue;
            }
            // Both sides are compared as void pointers, so the exact address counts and not just
            // the object behind it.
            void* expected = c.face == Expect::Main ? static_cast<void*>(main) : static_cast<void*>(persistence);
            EXPECT_EQ(hr, S_OK) << entry.name << ", " << c.name;
            EXPECT_EQ(out, expected) << entry.name << ", " << c.name;
            EXPECT_EQ(row->RefCount, 2) << entry.name << ", " << c.name;
            // A failed query may leave the sentinel or null, and neither can be called. The cast
            // from void works for both faces since their interfaces begin with IUnknown's methods.
            // Releasing here brings the count back to 1 for the next case.
            if (out != kSentinel && out) static_cast<IUnknown*>(out)->Release();
        }
    }
}

TEST_F(RowIdentityTest, UnknownIsTheMainFaceFromEitherFace) {
    void* fromPersistence = nullptr;
    void* fromMain = nullptr;
    ASSERT_EQ(persistence->QueryInterface(IID_IUnknown, &fromPersistence), S_OK);
    ASSERT_EQ(main->QueryInterface(IID_IUnknown, &fromMain), S_OK);
    // COM identifies an object by its IUnknown pointer, so callers can tell that two faces are one
    // object only if this address is the same from both.
    EXPECT_EQ(fromPersistence, fromMain);
    EXPECT_NE(fromPersistence, static_cast<void*>(persistence));
    void* rowFace = nullptr;
    ASSERT_EQ(persistence->QueryInterface(IID_IRowPlugin, &rowFace), S_OK);
    EXPECT_EQ(rowFace, static_cast<void*>(main));
    static_cast<IUnknown*>(fromPersistence)->Release();
    static_cast<IUnknown*>(fromMain)->Release();
    static_cast<IUnknown*>(rowFace)->Release();
    EXPECT_EQ(row->RefCount, 1);
}

TEST_F(RowIdentityTest, FacesShareOneCount) {
    // The calls alternate between the faces, so separate counts would give 1 or 2 where 3 is
    // expected.
    EXPECT_EQ(persistence->AddRef(), 2u);
    EXPECT_EQ(main->AddRef(), 3u);
    EXPECT_EQ(main->Release(), 2u);
    EXPECT_EQ(persistence->Release(), 1u);
    EXPECT_EQ(row->RefCount, 1);
}

TEST_F(RowIdentityTest, NewRowHoldsNothing) {
    EXPECT_EQ(row->RefCount, 1);
    EXPECT_EQ(row->Host, nullptr);
    EXPECT_EQ(row->RowHandle.load(), 0u);
    EXPECT_EQ(row->Indicator.load(), IndicatorNone);
    // Comparing raw bytes covers fields that are not named here, the font and icon handles among
    // them.
    unsigned char zeros[sizeof(RowSettings)] = {};
    EXPECT_EQ(std::memcmp(&row->Settings, zeros, sizeof zeros), 0) << "all 532 bytes are zero";
}

TEST_F(RowIdentityTest, HeightAndSelectabilityIgnoreTheRowsState) {
    // The first round asks a new row. The lines at the end of the body then change the handle,
    // settings and indicator, so the second round asks a changed one and must get the same 20 and
    // 1.
    for (int round = 0; round < 2; ++round) {
        LONG height = -1;
        LONG selectable = -1;
        EXPECT_EQ(main->GetRowHeight(&height), S_OK);
        EXPECT_EQ(main->GetSelectable(&selectable), S_OK);
        EXPECT_EQ(height, 20) << "round " << round;
        EXPECT_EQ(selectable, 1) << "round " << round;
        EXPECT_EQ(main->InitFromLayout(0x1234, nullptr, nullptr), S_OK);
        row->Settings.PaddingLeft = 9;
        row->Settings.LogFont.lfHeight = -40;
        row->Indicator = IndicatorNext;
    }
}

TEST_F(RowIdentityTest, NullOutputPointersAreRefused) {
    EXPECT_EQ(main->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    EXPECT_EQ(persistence->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    EXPECT_EQ(main->GetRowHeight(nullptr), E_POINTER);
    EXPECT_EQ(main->GetSelectable(nullptr), E_POINTER);
    EXPECT_EQ(main->GetSite(IID_IUnknown, nullptr), E_POINTER);
    // The refused queries must not have added a reference.
    EXPECT_EQ(row->RefCount, 1);
}

TEST(RowLifetime, EachRowCountsInTheModuleUntilItsLastRelease) {
    LONG start = moduleLockCount;
    PlayerRowPlugin* first = new PlayerRowPlugin;
    PlayerRowPlugin* second = new PlayerRowPlugin;
    EXPECT_EQ(moduleLockCount, start + 2);
    // The first row goes from 1 to 2 here, then down to 1 through one face and to 0 through the
    // other, and the module's count moves only at 0.
    static_cast<IRowPlugin*>(first)->AddRef();
    EXPECT_EQ(static_cast<IPersistStream*>(first)->Release(), 1u);
    EXPECT_EQ(moduleLockCount, start + 2) << "a release that leaves a reference destroys nothing";
    EXPECT_EQ(static_cast<IRowPlugin*>(first)->Release(), 0u);
    EXPECT_EQ(moduleLockCount, start + 1);
    EXPECT_EQ(static_cast<IPersistStream*>(second)->Release(), 0u);
    EXPECT_EQ(moduleLockCount, start);
}

} // namespace
