// CoInitialize and CoUninitialize: a count per thread and the thread's model.
#include "support/on_wine.h"

#include <objbase.h>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Each case runs on a fresh thread, so that it starts uninitialised.
template <typename Body>
void OnFreshThread(Body body) {
    std::thread(body).join();
}

TEST(Apartment, FirstInitialisationIsSOkLaterOnesSFalse) {
    OnFreshThread([] {
        EXPECT_EQ(CoInitialize(nullptr), S_OK);
        EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
        CoUninitialize();
        CoUninitialize();
        CoUninitialize();
        // Balanced: the next one is a first one again.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        CoUninitialize();
    });
}

TEST(Apartment, AnotherModelOnAnInitialisedThreadIsRefusedAndNotCounted) {
    OnFreshThread([] {
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        EXPECT_EQ(CoInitialize(nullptr), RPC_E_CHANGED_MODE);
        CoUninitialize();
        EXPECT_EQ(CoInitialize(nullptr), S_OK);
        CoUninitialize();
    });
}

TEST(Apartment, CountsArePerThread) {
    OnFreshThread([] {
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        OnFreshThread([] {
            EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
            CoUninitialize();
        });
        CoUninitialize();
    });
}

TEST(Apartment, UninitialisingMoreThanInitialisedDoesNothing) {
    OnFreshThread([] {
        CoUninitialize();
        EXPECT_EQ(CoInitialize(nullptr), S_OK);
        CoUninitialize();
    });
}

// "pvReserved: Reserved; set to NULL ... The standard return values
// E_INVALIDARG, E_OUTOFMEMORY, and E_UNEXPECTED are also supported"
// (CoInitializeEx, Windows CE 5.0). Wine takes the reserved argument.
TEST(Apartment, RefusesReservedArgumentsAndUnknownFlags) {
    if (qtp::test::kOnWine) GTEST_SKIP() << "Wine takes a reserved argument";
    OnFreshThread([] {
        int reserved = 0;
        EXPECT_EQ(CoInitialize(&reserved), E_INVALIDARG);
        EXPECT_EQ(CoInitializeEx(nullptr, 0x100), E_INVALIDARG);
        // Nothing was counted.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED | COINIT_DISABLE_OLE1DDE), S_OK);
        CoUninitialize();
    });
}

} // namespace
