// The class object, the lock count and the unload answer, on the module's
// own code linked into the test.
#include <gtest/gtest.h>

#include "contract/class_id.h"
#include "plugin/player_row_plugin.h"
#include "server/class_factory.h"
#include "server/exports.h"
#include "server/module_state.h"

#include <cstdint>
#include <vector>

namespace {

// Output pointers start from this non-null value, so a test can tell a callee that stored null
// from one that stored nothing. It must never be dereferenced.
void* const kSentinel = reinterpret_cast<void*>(0x1);

// Each test starts from no locks and no rows and must leave none behind;
// sequences that unbalance the count on purpose restore it themselves.
class ClassObjectTest : public ::testing::Test {
protected:
    // A fatal failure here skips the test body, so a count left over from an earlier test is not
    // mistaken for this one's result.
    void SetUp() override { ASSERT_EQ(moduleLockCount, 0); }
    void TearDown() override { EXPECT_EQ(moduleLockCount, 0); }

    // The caller owns the one reference the factory comes with and must release it. TearDown would
    // not notice a forgotten one, because a factory does not enter moduleLockCount.
    IClassFactory* NewFactory() {
        void* out = kSentinel;
        EXPECT_EQ(DllGetClassObject(CLSID_PlayerRowPlugin, IID_IClassFactory, &out), S_OK);
        return static_cast<IClassFactory*>(out);
    }
};

EXTERN_C BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

// Each case passes a different instance, so a reason that stored nothing would leave the previous
// value and fail. 0xFFFF stands for a reason outside the four defined ones.
TEST_F(ClassObjectTest, EntryPointStoresTheInstanceForEveryReason) {
    HINSTANCE before = moduleInstance;
    struct Case {
        DWORD reason;
        std::uint32_t instance;
    } cases[] = {
        {DLL_PROCESS_ATTACH, 0x10000000},
        {DLL_THREAD_ATTACH, 0x10010000},
        {DLL_THREAD_DETACH, 0x10020000},
        {DLL_PROCESS_DETACH, 0x10030000},
        {0xFFFF, 0x10040000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DllMain(HINSTANCE(c.instance), c.reason, reinterpret_cast<LPVOID>(1)), TRUE) << c.reason;
        EXPECT_EQ(moduleInstance, HINSTANCE(c.instance)) << c.reason;
    }
    EXPECT_EQ(moduleLockCount, 0) << "loading runs nothing else";
    // moduleInstance is shared by the whole test program, so the real value is put back after the
    // made-up handles.
    moduleInstance = before;
}

TEST_F(ClassObjectTest, GivesAFreshFactoryForTheClassUnknownAndClassFactory) {
    for (const IID* iid : {&IID_IUnknown, &IID_IClassFactory}) {
        void* first = kSentinel;
        void* second = kSentinel;
        ASSERT_EQ(DllGetClassObject(CLSID_PlayerRowPlugin, *iid, &first), S_OK);
        ASSERT_EQ(DllGetClassObject(CLSID_PlayerRowPlugin, *iid, &second), S_OK);
        // Both factories are still alive here. Had the first been released before, its address
        // could have been reused and the comparison would prove nothing.
        EXPECT_NE(first, second) << "a factory per call";
        // The caller holds the only reference of each.
        EXPECT_EQ(static_cast<IUnknown*>(first)->Release(), 0u);
        EXPECT_EQ(static_cast<IUnknown*>(second)->Release(), 0u);
    }
}

// The class object is a factory, not a row, so the row's own interfaces are refused here with
// E_NOINTERFACE, although CreateInstance hands them out. A refusal must also overwrite the output
// pointer with null.
TEST_F(ClassObjectTest, RefusesOtherClassesAndInterfacesWithANullPointer) {
    const CLSID otherClass = {0x5A3E9C21, 0x7B4D, 0x4F18, {0x9E, 0x62, 0x0C, 0x1D, 0x2B, 0x3A, 0x4F, 0x51}};
    struct Case {
        const char* name;
        const CLSID* clsid;
        const IID* iid;
        HRESULT expected;
    } cases[] = {
        {"class differing in its last byte", &otherClass, &IID_IClassFactory, CLASS_E_CLASSNOTAVAILABLE},
        {"the DOM's class", &CLSID_DOMDocument, &IID_IUnknown, CLASS_E_CLASSNOTAVAILABLE},
        {"the row interface", &CLSID_PlayerRowPlugin, &IID_IRowPlugin, E_NOINTERFACE},
        {"a stream", &CLSID_PlayerRowPlugin, &IID_IStream, E_NOINTERFACE},
        {"persistence", &CLSID_PlayerRowPlugin, &IID_IPersistStream, E_NOINTERFACE},
    };
    for (const Case& c : cases) {
        void* out = kSentinel;
        EXPECT_EQ(DllGetClassObject(*c.clsid, *c.iid, &out), c.expected) << c.name;
        EXPECT_EQ(out, nullptr) << c.name;
    }
}

// The count runs 1, 2 after AddRef, 1 after Release, 2 after the successful QueryInterface and 1
// after the next Release. The failed QueryInterface must add nothing, or the last Release would
// return 1 instead of 0.
TEST_F(ClassObjectTest, FactoryCountsItsOwnReferences) {
    IClassFactory* factory = NewFactory();
    EXPECT_EQ(factory->AddRef(), 2u);
    EXPECT_EQ(factory->Release(), 1u);
    void* same = kSentinel;
    EXPECT_EQ(factory->QueryInterface(IID_IUnknown, &same), S_OK);
    EXPECT_EQ(same, factory);
    // Gives back the reference obtained through QueryInterface; as both pointers are the same
    // object, either can release it.
    EXPECT_EQ(factory->Release(), 1u);
    void* none = kSentinel;
    EXPECT_EQ(factory->QueryInterface(IID_IPersist, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(factory->Release(), 0u);
}

// A client that wants the module to stay loaded must call LockServer or hold a row; a reference to
// the factory alone still gets S_OK.
TEST_F(ClassObjectTest, HeldFactoryDoesNotKeepTheModule) {
    IClassFactory* factory = NewFactory();
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
    factory->Release();
}

// An argument counts as one lock whatever its size or sign: TRUE, 7, FALSE gives 1 + 1 - 1 = 1,
// and -5 adds 1, not 5. An unlock without a lock takes the count to -1, which also answers
// S_FALSE, so only a count of exactly zero allows unloading.
TEST_F(ClassObjectTest, LockServerCountsEveryNonzeroArgumentAsALock) {
    struct Case {
        const char* name;
        std::vector<BOOL> calls;
        LONG count;
        HRESULT canUnload;
    } cases[] = {
        {"lock, lock, unlock", {TRUE, 7, FALSE}, 1, S_FALSE},
        {"two locks undone", {1, -1, FALSE, FALSE}, 0, S_OK},
        {"unlock without a lock", {FALSE}, -1, S_FALSE},
        {"negative lock", {-5}, 1, S_FALSE},
    };
    for (const Case& c : cases) {
        IClassFactory* factory = NewFactory();
        for (BOOL lock : c.calls) EXPECT_EQ(factory->LockServer(lock), S_OK) << c.name;
        EXPECT_EQ(moduleLockCount, c.count) << c.name;
        EXPECT_EQ(DllCanUnloadNow(), c.canUnload) << c.name;
        factory->Release();
        EXPECT_EQ(moduleLockCount, c.count) << c.name << ": a factory's release is no unlock";
        // Clears the imbalance that some cases leave on purpose, so that the next case and
        // TearDown start from zero.
        moduleLockCount = 0;
    }
}

// Rows, unlike factories, enter moduleLockCount, the same counter that LockServer changes. Two
// live rows make it 2, and releasing both brings back S_OK while the factory is still held.
TEST_F(ClassObjectTest, CreateInstanceAnswersTheFaceAskedFor) {
    IClassFactory* factory = NewFactory();
    void* persistence = kSentinel;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPersistStream, &persistence), S_OK);
    // The void pointer holds the address of the row's IPersistStream part, which need not be where
    // the object begins. It has to be cast to that interface first, so that the second cast can
    // adjust it to the whole object; going straight from void* to PlayerRowPlugin would skip the
    // adjustment.
    auto* row = static_cast<PlayerRowPlugin*>(static_cast<IPersistStream*>(persistence));
    EXPECT_EQ(persistence, static_cast<IPersistStream*>(row));
    EXPECT_EQ(row->RefCount, 1) << "the caller holds the only reference";

    void* main = kSentinel;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, &main), S_OK);
    // A request for IUnknown is answered with the IRowPlugin part, so the way back to the object
    // goes through that base.
    auto* other = static_cast<PlayerRowPlugin*>(static_cast<IRowPlugin*>(main));
    EXPECT_EQ(main, static_cast<IRowPlugin*>(other));
    EXPECT_NE(other, row) << "a separate object per call";
    EXPECT_EQ(moduleLockCount, 2);
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);

    EXPECT_EQ(static_cast<IUnknown*>(main)->Release(), 0u);
    EXPECT_EQ(static_cast<IUnknown*>(persistence)->Release(), 0u);
    EXPECT_EQ(DllCanUnloadNow(), S_OK) << "the last release frees the module";
    factory->Release();
}

// An object made and dropped again inside the call would pass too: what counts is that no row is
// left, the count is 0 and the output pointer is null.
TEST_F(ClassObjectTest, CreateInstanceFailuresMakeNoObject) {
    IClassFactory* factory = NewFactory();
    int notAnObject = 0; // never called: aggregation is refused first
    struct Case {
        const char* name;
        IUnknown* outer;
        const IID* iid;
        HRESULT expected;
    } cases[] = {
        {"aggregation", reinterpret_cast<IUnknown*>(&notAnObject), &IID_IRowPlugin, CLASS_E_NOAGGREGATION},
        {"an interface the row lacks", nullptr, &IID_IClassFactory, E_NOINTERFACE},
        {"the host's interface", nullptr, &IID_IRowHost, E_NOINTERFACE},
    };
    for (const Case& c : cases) {
        void* out = kSentinel;
        EXPECT_EQ(factory->CreateInstance(c.outer, *c.iid, &out), c.expected) << c.name;
        EXPECT_EQ(out, nullptr) << c.name;
        EXPECT_EQ(moduleLockCount, 0) << c.name;
        EXPECT_EQ(DllCanUnloadNow(), S_OK) << c.name;
    }
    factory->Release();
}

// The two later checks show that the refusals have no side effects. The lock count of 0 means
// CreateInstance left no row behind, and the final Release returning 0 means QueryInterface added
// no reference.
TEST_F(ClassObjectTest, NullOutputPointersAreRefused) {
    EXPECT_EQ(DllGetClassObject(CLSID_PlayerRowPlugin, IID_IClassFactory, nullptr), E_POINTER);
    IClassFactory* factory = NewFactory();
    EXPECT_EQ(factory->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IRowPlugin, nullptr), E_POINTER);
    EXPECT_EQ(moduleLockCount, 0);
    EXPECT_EQ(factory->Release(), 0u);
}

} // namespace
