// Built-in classes: a class object function registered by CLSID serves
// CoGetClassObject and CoCreateInstance, with or without CoInitialize.
#include "platform/com/persist_factory.h"

#include <ceplatform/com.h>
#include <ole2.h>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Registers a class object function for one CLSID and drives CoCreateInstance and CoGetClassObject
// through it. The fixture initialises COM, makes the factory and registers GetClassObject, which
// answers with that same factory, so the tests can watch its reference count. The counters
// liveObjects and locks are shared by all tests and are handed to the factory. TearDown revokes
// the class and then checks that one factory reference and no live object are left, so each test
// must release what it obtained.
constexpr CLSID kBuiltinClass = {0x0E6F1C44, 0x51A2, 0x4B9D, {0x8C, 0x11, 0x7A, 0x30, 0x42, 0x55, 0x66, 0x01}};
// A non-null value that is never dereferenced. Out pointers start with it, so a refusal that
// forgets to set the result to null is noticed.
void* const kSentinel = reinterpret_cast<void*>(0x1);

LONG liveObjects = 0;

// Not reset between tests, so a test that locks the server must unlock it again.
LONG locks = 0;
// Made for each test; the test holds one reference of its own.
com_test::PersistFactory* factory = nullptr;

// QueryInterface adds a reference for the caller, so the factory's count returns to one only after
// the caller has released it.
HRESULT STDAPICALLTYPE GetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    return clsid == kBuiltinClass ? factory->QueryInterface(riid, ppv) : CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT STDAPICALLTYPE RefuseClassObject(REFCLSID, REFIID, void** ppv) {
    *ppv = nullptr;
    // An answer that GetClassObject doesn't give itself, which shows which of the two registered
    // functions was called.
    return E_OUTOFMEMORY;
}

class BuiltinClass : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        factory = new com_test::PersistFactory(kBuiltinClass, liveObjects, locks);
        ASSERT_EQ(CeRegisterBuiltinClass(kBuiltinClass, GetClassObject), S_OK);
    }
    void TearDown() override {
        // The result is not checked, since one test has already revoked the class and this call
        // then answers S_FALSE.
        CeRevokeBuiltinClass(kBuiltinClass);
        // The one reference is the fixture's own from SetUp. It has to be read before the Release
        // below, which gives it up.
        EXPECT_EQ(factory->References(), 1u) << "a class factory reference was left behind";
        factory->Release();
        EXPECT_EQ(liveObjects, 0) << "an object was left behind";
        CoUninitialize();
    }
};

TEST_F(BuiltinClass, CreatesAnInstanceAndReleasesTheFactory) {
    // The last context adds a further bit to the in-process one; the class must still be served.
    for (DWORD context : {DWORD(CLSCTX_ALL), DWORD(CLSCTX_INPROC_SERVER), DWORD(CLSCTX_INPROC_SERVER | 0x400)}) {
        SCOPED_TRACE(context);
        IUnknown* unknown = nullptr;
        ASSERT_EQ(CoCreateInstance(kBuiltinClass, nullptr, context, IID_IUnknown, reinterpret_cast<void**>(&unknown)),
                  S_OK);
        ASSERT_NE(unknown, nullptr);
        // The factory is needed just for the creation, so its count is back at one while the new
        // object is still alive.
        EXPECT_EQ(factory->References(), 1u);
        EXPECT_EQ(OleRun(unknown), S_OK);
        IPersist* persist = nullptr;
        ASSERT_EQ(unknown->QueryInterface(IID_IPersist, reinterpret_cast<void**>(&persist)), S_OK);
        CLSID clsid{};
        EXPECT_EQ(persist->GetClassID(&clsid), S_OK);
        EXPECT_EQ(clsid, kBuiltinClass);
        persist->Release();
        unknown->Release();
    }
}

// "CO_E_NOTINITIALIZED: CoInitialize has not been called" (CoCreateInstance,
// CoGetClassObject); the thread may make objects once it has.
TEST_F(BuiltinClass, AThreadThatNeverInitialisedComMakesNothing) {
    // Initialisation counts per thread, so the CoInitialize in SetUp does not cover this one.
    std::thread([] {
        IPersist* persist = reinterpret_cast<IPersist*>(0x1);
        EXPECT_EQ(CoCreateInstance(kBuiltinClass, nullptr, CLSCTX_ALL, IID_IPersist,
                                   reinterpret_cast<void**>(&persist)),
                  CO_E_NOTINITIALIZED);
        EXPECT_EQ(persist, nullptr);
        // This local hides the fixture's factory of the same name inside the lambda.
        IClassFactory* factory = reinterpret_cast<IClassFactory*>(0x1);
        EXPECT_EQ(CoGetClassObject(kBuiltinClass, CLSCTX_ALL, nullptr, IID_IClassFactory,
                                   reinterpret_cast<void**>(&factory)),
                  CO_E_NOTINITIALIZED);
        EXPECT_EQ(factory, nullptr);
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        EXPECT_EQ(CoCreateInstance(kBuiltinClass, nullptr, CLSCTX_ALL, IID_IPersist,
                                   reinterpret_cast<void**>(&persist)),
                  S_OK);
        // The check above doesn't stop the lambda, so persist may be null here after a failed
        // creation.
        if (persist) persist->Release();
        CoUninitialize();
    }).join();
}

TEST_F(BuiltinClass, GivesTheClassObjectItself) {
    IClassFactory* classObject = nullptr;
    ASSERT_EQ(CoGetClassObject(kBuiltinClass, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               reinterpret_cast<void**>(&classObject)),
              S_OK);
    // The caller gets the registered factory itself, not a wrapper or a copy.
    EXPECT_EQ(classObject, factory);
    EXPECT_EQ(classObject->LockServer(TRUE), S_OK);
    EXPECT_EQ(locks, 1);
    classObject->LockServer(FALSE);
    classObject->Release();
}

TEST_F(BuiltinClass, PassesTheFactorysRefusalOnAndLeavesNothing) {
    void* out = kSentinel;
    // The factory is found but its objects have no IStream, so its own E_NOINTERFACE comes back
    // rather than a code about registration.
    EXPECT_EQ(CoCreateInstance(kBuiltinClass, nullptr, CLSCTX_ALL, IID_IStream, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);

    // A local object that serves as the outer unknown. It is gone when the test body ends, before
    // TearDown checks liveObjects.
    com_test::PersistObject outer(kBuiltinClass, liveObjects);
    out = kSentinel;
    EXPECT_EQ(CoCreateInstance(kBuiltinClass, &outer, CLSCTX_ALL, IID_IUnknown, &out), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(out, nullptr);
}

TEST_F(BuiltinClass, ServesOnlyInProcessContexts) {
    void* out = kSentinel;
    // Neither flag asks for an in-process server, so the class counts as not registered although
    // SetUp registered it.
    EXPECT_EQ(CoCreateInstance(kBuiltinClass, nullptr, CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER, IID_IUnknown, &out),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(out, nullptr);
}

TEST_F(BuiltinClass, RevokedClassIsNotRegisteredAnyMore) {
    EXPECT_EQ(CeRevokeBuiltinClass(kBuiltinClass), S_OK);
    // A second revocation is no error, but S_FALSE tells that there was nothing left to revoke.
    EXPECT_EQ(CeRevokeBuiltinClass(kBuiltinClass), S_FALSE);
    void* out = kSentinel;
    EXPECT_EQ(CoCreateInstance(kBuiltinClass, nullptr, CLSCTX_ALL, IID_IUnknown, &out), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(out, nullptr);
}

TEST_F(BuiltinClass, ALaterRegistrationReplacesTheEarlierOne) {
    ASSERT_EQ(CeRegisterBuiltinClass(kBuiltinClass, RefuseClassObject), S_OK);
    void* out = kSentinel;
    // The answer comes from RefuseClassObject, so the second registration took the place of the
    // one from SetUp.
    EXPECT_EQ(CoGetClassObject(kBuiltinClass, CLSCTX_ALL, nullptr, IID_IClassFactory, &out), E_OUTOFMEMORY);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(CeRegisterBuiltinClass(kBuiltinClass, nullptr), E_INVALIDARG);
}

TEST_F(BuiltinClass, RefusesAMissingResultPointer) {
    // The two functions name the same mistake differently: E_POINTER from CoCreateInstance,
    // E_INVALIDARG from CoGetClassObject.
    EXPECT_EQ(CoCreateInstance(kBuiltinClass, nullptr, CLSCTX_ALL, IID_IUnknown, nullptr), E_POINTER);
    EXPECT_EQ(CoGetClassObject(kBuiltinClass, CLSCTX_ALL, nullptr, IID_IClassFactory, nullptr), E_INVALIDARG);
    EXPECT_EQ(OleRun(nullptr), E_INVALIDARG);
}

} // namespace
