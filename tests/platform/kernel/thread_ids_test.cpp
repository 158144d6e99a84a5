// The stand-in's process and thread ids are the Linux ones.
#include <windows.h>

#include <gtest/gtest.h>

#include <unistd.h>

TEST(Threads, ProcessAndThreadIdsAreTheSystemsOwn) {
    EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
    EXPECT_EQ(GetCurrentThreadId(), static_cast<DWORD>(gettid()));
}
