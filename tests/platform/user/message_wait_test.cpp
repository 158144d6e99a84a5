// Events, and the wait for kernel objects and the thread's messages at once.
// Documented Win32 behaviour: both builds run it.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

LRESULT CALLBACK Answer(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP) return wParam + 1;
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND CreateAnsweringWindow() {
    static const bool registered = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = Answer;
        windowClass.lpszClassName = TEXT("MessageWaitTest");
        return RegisterClassW(&windowClass) != 0;
    }();
    return registered
               ? CreateWindowExW(0, TEXT("MessageWaitTest"), TEXT(""), WS_POPUP, 0, 0, 0, 0, NULL, NULL, NULL, nullptr)
               : NULL;
}

TEST(Events, AManualResetEventStaysSetAnAutoResetOneIsTakenByOneWait) {
    HANDLE manual = CreateEventW(NULL, TRUE, FALSE, NULL);
    HANDLE automatic = CreateEventW(NULL, FALSE, TRUE, NULL);
    ASSERT_TRUE(manual && automatic);
    EXPECT_EQ(WaitForSingleObject(manual, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_TRUE(SetEvent(manual));
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ResetEvent(manual));
    EXPECT_EQ(WaitForSingleObject(manual, 0), static_cast<DWORD>(WAIT_TIMEOUT));

    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(automatic, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the first wait took it";
    EXPECT_TRUE(SetEvent(automatic));
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &automatic, FALSE, 0, QS_SENDMESSAGE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(automatic, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "so does a message wait";
    CloseHandle(manual);
    CloseHandle(automatic);
}

// The lowest signaled index answers; then input of the kinds asked for;
// nothing of those kinds waits until the time is up.
TEST(MessageWait, ObjectsFirstThenTheKindsOfInputAskedFor) {
    HANDLE events[2] = {CreateEventW(NULL, TRUE, FALSE, NULL), CreateEventW(NULL, TRUE, TRUE, NULL)};
    EXPECT_EQ(MsgWaitForMultipleObjects(2, events, FALSE, 0, QS_SENDMESSAGE), WAIT_OBJECT_0 + 1);
    SetEvent(events[0]);
    EXPECT_EQ(MsgWaitForMultipleObjects(2, events, FALSE, 0, QS_SENDMESSAGE), WAIT_OBJECT_0);
    ResetEvent(events[0]);
    ResetEvent(events[1]);
    EXPECT_EQ(MsgWaitForMultipleObjects(2, events, FALSE, 0, QS_SENDMESSAGE), static_cast<DWORD>(WAIT_TIMEOUT));

    // A posted message is input for QS_POSTMESSAGE only, and no longer new
    // once the thread has looked at its queue.
    ASSERT_TRUE(PostMessageW(NULL, WM_APP, 0, 0));
    EXPECT_EQ(MsgWaitForMultipleObjects(2, events, FALSE, 0, QS_SENDMESSAGE), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(MsgWaitForMultipleObjects(2, events, FALSE, 0, QS_POSTMESSAGE), WAIT_OBJECT_0 + 2);
    MSG message;
    EXPECT_TRUE(PeekMessageW(&message, NULL, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(MsgWaitForMultipleObjects(2, events, FALSE, 0, QS_POSTMESSAGE), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_TRUE(PeekMessageW(&message, NULL, 0, 0, PM_REMOVE));
    EXPECT_EQ(MsgWaitForMultipleObjects(0, NULL, FALSE, 10, QS_POSTMESSAGE), static_cast<DWORD>(WAIT_TIMEOUT));
    CloseHandle(events[0]);
    CloseHandle(events[1]);
}

// A thread that waits with no bound wakes for a message that another thread
// sends it, handles it with PeekMessageW, and wakes again when the event is
// set: the sender is never left waiting.
TEST(MessageWait, AnEndlessWaitWakesForASentMessageAndForTheEvent) {
    HWND window = CreateAnsweringWindow();
    ASSERT_TRUE(window);
    HANDLE done = CreateEventW(NULL, TRUE, FALSE, NULL);
    std::atomic<LRESULT> answer{0};
    std::thread sender([&] {
        answer = SendMessageW(window, WM_APP, 41, 0);
        SetEvent(done);
    });
    int wokenForMessages = 0;
    for (;;) {
        const DWORD woken = MsgWaitForMultipleObjects(1, &done, FALSE, INFINITE, QS_SENDMESSAGE);
        if (woken == WAIT_OBJECT_0) break;
        ASSERT_EQ(woken, WAIT_OBJECT_0 + 1);
        ++wokenForMessages;
        MSG message;
        PeekMessageW(&message, NULL, 0, 0, PM_NOREMOVE);
    }
    sender.join();
    EXPECT_EQ(answer.load(), 42);
    EXPECT_GE(wokenForMessages, 1);
    CloseHandle(done);
    DestroyWindow(window);
}

// The thread's queue takes the last of the MAXIMUM_WAIT_OBJECTS places.
TEST(MessageWait, TakesOneHandleFewerThanAPlainWait) {
    HANDLE event = CreateEventW(NULL, TRUE, TRUE, NULL);
    HANDLE many[MAXIMUM_WAIT_OBJECTS];
    for (HANDLE& h : many) h = event;
    SetLastError(0);
    EXPECT_EQ(MsgWaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS, many, FALSE, 0, QS_SENDMESSAGE), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(MsgWaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS - 1, many, FALSE, 0, QS_SENDMESSAGE), WAIT_OBJECT_0);
    CloseHandle(event);
}

} // namespace
