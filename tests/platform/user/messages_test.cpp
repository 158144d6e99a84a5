// Queues, posting, sending, retrieval and dispatch within one process.
// Documented behaviour: both builds run it.
#include "support/on_wine.h"
#include "support/recorder.h"
#include "platform/user/vectors.h"

#include <atomic>
#include <future>

namespace user_test {
namespace {

using qtp::test::HandleValue;
using qtp::test::WindowHandle;

// Keeps only the WM_COMMAND ids, in order of arrival, so other messages the window received do not
// disturb the comparison.
std::vector<WPARAM> Commands(const std::vector<Received>& records) {
    std::vector<WPARAM> ids;
    for (const Received& r : records)
        if (r.message == WM_COMMAND) ids.push_back(r.wParam);
    return ids;
}

// The conversion throws if the recorded value is not a list of numbers, which fails the test
// instead of comparing with an empty list.
std::vector<WPARAM> Ids(const nlohmann::json& list) { return list.get<std::vector<WPARAM>>(); }

// The high word of GetQueueStatus tells what is waiting now, while the low word tells only what is
// new since the last look and would be cleared by this polling. The call does not handle the sent
// message, so it is still pending on return. There is no time limit: without a sender this spins
// forever.
void WaitForSentMessage() {
    while (!(HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE)) std::this_thread::yield();
}

TEST(MessageOrder, SameThreadAsRecorded) {
    const nlohmann::json& recorded = MiscVectors()["message_order_same_thread"];
    HWND window = Recorder::Create(TEXT("Same thread"));
    PostMessageW(window, WM_COMMAND, 1, 0);
    // A send within the thread calls the procedure directly, so 2 is handled at once while 1 and 3
    // stay queued until Pump.
    SendMessageW(window, WM_COMMAND, 2, 0);
    PostMessageW(window, WM_COMMAND, 3, 0);
    EXPECT_EQ(Commands(Recorder::Of(window)), Ids(recorded["order_before_pumping"]));
    Pump();
    EXPECT_EQ(Commands(Recorder::Of(window)), Ids(recorded["order_after_pumping"]));
    DestroyWindow(window);
    Recorder::Clear(window);
}

// The recorded sequence used sleeps to be sure that 2 is waiting before the
// receiver looks at its queue, and that 3 and 4 arrive while 1 is handled;
// here both sides wait for those moments instead.
// Written by the receiving thread alone.
std::vector<WPARAM> holdingOrder;
// Set by the receiver once it is inside the handling of 1; the test's thread spins on it before it
// posts 3 and sends 4.
std::atomic<bool> holdingOne{false};
LRESULT CALLBACK HoldingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        holdingOrder.push_back(wParam);
        if (wParam == 1) {
            holdingOne = true;
            // The procedure stays in message 1 until 4 is waiting. Since 3 is posted before 4 is
            // sent, both are there when it returns, and the next retrieval has to choose between
            // them.
            WaitForSentMessage();
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST(MessageOrder, CrossThreadAsRecorded) {
    const nlohmann::json& recorded = MiscVectors()["message_order_cross_thread"];
    WNDCLASSW holding{};
    holding.lpfnWndProc = HoldingProc;
    holding.lpszClassName = TEXT("Holding");
    ASSERT_NE(RegisterClassW(&holding), 0);

    std::atomic<HWND> window{NULL};
    std::thread receiver([&] {
        HWND made = CreateWindowExW(0, TEXT("Holding"), TEXT("Receiver"), 0, 0, 0, 0, 0, NULL, NULL, NULL, nullptr);
        // Published only after creation, so the test's thread, which spins on this value, never
        // posts to a null window.
        window = made;
        // Message 1 was posted before 2 was sent, so once 2 is seen waiting both are present
        // before the first retrieval.
        WaitForSentMessage();
        // GetMessageW handles sent messages inside itself and returns only posted ones. The first
        // call therefore handles 2 and returns 1; the next handles 4 and returns 3. Dispatching 3
        // brings the size to 4, and the loop ends without another call that would block.
        MSG message;
        while (holdingOrder.size() < 4 && GetMessageW(&message, NULL, 0, 0) > 0) DispatchMessageW(&message);
        DestroyWindow(made);
    });
    while (!window.load()) std::this_thread::yield();
    PostMessageW(window, WM_COMMAND, 1, 0);
    // Blocks until the receiver has handled 2, which happens in its first GetMessageW, before it
    // dispatches 1.
    SendMessageW(window, WM_COMMAND, 2, 0);
    while (!holdingOne) std::this_thread::yield();
    PostMessageW(window, WM_COMMAND, 3, 0);
    SendMessageW(window, WM_COMMAND, 4, 0);
    receiver.join();
    // Reading the plain vector needs no lock, because the join has ended the only thread that
    // writes it.
    EXPECT_EQ(holdingOrder, Ids(recorded["order_received"]));
}

TEST(Retrieval, PeekFiltersAndLeavesOrTakes) {
    HWND a = Recorder::Create(TEXT("A"));
    HWND b = Recorder::Create(TEXT("B"));
    PostMessageW(a, WM_USER + 1, 10, 0);
    PostMessageW(b, WM_USER + 2, 20, 0);
    PostMessageW(NULL, WM_USER + 3, 30, 0);

    MSG message{};
    ASSERT_TRUE(PeekMessageW(&message, b, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(message.hwnd, b);
    EXPECT_EQ(message.message, static_cast<UINT>(WM_USER + 2));
    // The peek before this one left the message in the queue; this one takes it, so the third
    // finds nothing for b.
    ASSERT_TRUE(PeekMessageW(&message, b, 0, 0, PM_REMOVE));
    EXPECT_FALSE(PeekMessageW(&message, b, 0, 0, PM_REMOVE));

    // Thread messages only.
    ASSERT_TRUE(PeekMessageW(&message, WindowHandle(0xFFFFFFFFu), 0, 0, PM_REMOVE));
    EXPECT_EQ(message.hwnd, nullptr);
    EXPECT_EQ(message.wParam, 30u);

    // A range that a's message is outside of, then one it is inside of.
    EXPECT_FALSE(PeekMessageW(&message, NULL, WM_USER + 2, WM_USER + 9, PM_REMOVE));
    // Both ends of the range are inclusive: a's message is WM_USER + 1, the upper end here, and
    // was below the range just before.
    ASSERT_TRUE(PeekMessageW(&message, NULL, WM_USER, WM_USER + 1, PM_REMOVE));
    EXPECT_EQ(message.hwnd, a);
    EXPECT_FALSE(PeekMessageW(&message, NULL, 0, 0, PM_REMOVE));

    SetLastError(0);
    EXPECT_FALSE(PeekMessageW(&message, WindowHandle(0x4444u), 0, 0, PM_REMOVE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    // GetMessageW reports an error as -1, which is also nonzero; that is why the message loops in
    // these tests compare with > 0.
    EXPECT_EQ(GetMessageW(&message, WindowHandle(0x4444u), 0, 0), -1);
    DestroyWindow(a);
    DestroyWindow(b);
}

TEST(Retrieval, QuitComesAfterThePostedMessages) {
    std::vector<UINT> seen;
    int exitCode = 0;
    // A thread of its own gives the test an empty queue and keeps the quit request away from the
    // main thread's queue.
    std::thread([&] {
        PostQuitMessage(7);
        PostMessageW(NULL, WM_USER + 1, 0, 0);
        PostMessageW(NULL, WM_USER + 2, 0, 0);
        MSG message;
        // A filter that matches neither posted message still lets the quit out.
        EXPECT_FALSE(GetMessageW(&message, NULL, WM_USER + 5, WM_USER + 6));
        EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
        // The filtered call above consumed the first quit request, so another is needed to end the
        // loop below. It is made before the two messages are read, yet they still come out first.
        PostQuitMessage(7);
        while (GetMessageW(&message, NULL, 0, 0)) seen.push_back(message.message);
        exitCode = static_cast<int>(message.wParam);
    }).join();
    EXPECT_EQ(seen, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
    EXPECT_EQ(exitCode, 7);
}

TEST(Sending, AnotherThreadAnswersAndKnowsItWasSent) {
    WindowThread other(TEXT("Other"));
    // The recorder answers a command with its id plus 1000, so 5 gives 1005.
    EXPECT_EQ(SendMessageW(other.Window(), WM_COMMAND, 5, 0), 1005);
    ASSERT_TRUE(PostMessageW(other.Window(), WM_COMMAND, 6, 0));
    // PostMessageW returns before the other thread has handled the message, so the records must be
    // waited for. The last field of each record is true only for the message sent from another
    // thread.
    std::vector<Received> records = Recorder::WaitFor(other.Window(), 2);
    EXPECT_EQ(records, (std::vector<Received>{{WM_COMMAND, 5, 0, true}, {WM_COMMAND, 6, 0, false}}));

    // Within the thread, a direct call is not a sent message.
    HWND own = Recorder::Create(TEXT("Own"));
    SendMessageW(own, WM_COMMAND, 8, 0);
    EXPECT_EQ(Recorder::Of(own), (std::vector<Received>{{WM_COMMAND, 8, 0, false}}));
    DestroyWindow(own);
    Recorder::Clear(own);
}

// A procedure that, asked with WM_USER, sends WM_COMMAND 77 to the window
// that wParam names and answers that result + 1.
LRESULT CALLBACK CallingBackProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // This send runs while the thread that sent WM_USER is itself blocked, so it can finish only
    // if that waiting thread handles incoming sends.
    if (message == WM_USER) return SendMessageW(WindowHandle(wParam), WM_COMMAND, 77, 0) + 1;
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST(Sending, WaitingSenderHandlesWhatIsSentToIt) {
    WNDCLASSW callingBack{};
    callingBack.lpfnWndProc = CallingBackProc;
    callingBack.lpszClassName = TEXT("CallingBack");
    ASSERT_NE(RegisterClassW(&callingBack), 0);
    std::atomic<HWND> other{NULL};
    std::atomic<bool> stop{false};
    std::thread thread([&] {
        HWND made = CreateWindowExW(0, TEXT("CallingBack"), TEXT(""), 0, 0, 0, 0, 0, NULL, NULL, NULL, nullptr);
        other = made;
        MSG message;
        while (!stop && GetMessageW(&message, NULL, 0, 0) > 0) DispatchMessageW(&message);
        DestroyWindow(made);
    });
    while (!other.load()) std::this_thread::yield();
    HWND self = Recorder::Create(TEXT("Self"));
    // The other thread sends 77 back to self, whose thread is waiting in this very call and
    // handles it there. The recorder answers 1077, CallingBackProc adds 1, and 1078 comes back;
    // without the nested handling both threads would wait forever.
    EXPECT_EQ(SendMessageW(other, WM_USER, HandleValue(self), 0), 1077 + 1);
    EXPECT_EQ(Recorder::Of(self), (std::vector<Received>{{WM_COMMAND, 77, 0, true}}));
    // The flag is set before the post: GetMessageW blocks while the queue is empty, and WM_NULL
    // serves only to wake it so that the loop looks at the flag again.
    stop = true;
    PostMessageW(other, WM_NULL, 0, 0);
    thread.join();
    DestroyWindow(self);
    Recorder::Clear(self);
}

TEST(Sending, ThreadThatEndsWithoutHandlingAnswersZero) {
    std::atomic<HWND> window{NULL};
    std::thread owner([&] {
        window = Recorder::Create(TEXT("Leaving"));
        // Ends, taking its window, once the message is waiting.
        WaitForSentMessage();
    });
    while (!window.load()) std::this_thread::yield();
    SetLastError(0);
    // The owner ends with the message still waiting, and the blocked sender must then be released
    // with 0 rather than left hanging.
    EXPECT_EQ(SendMessageW(window, WM_COMMAND, 1, 0), 0);
    owner.join();
    EXPECT_FALSE(IsWindow(window));
    // No record shows that the command never reached the window's procedure, so the 0 above was
    // not its answer.
    EXPECT_TRUE(Recorder::Of(window).empty());
    Recorder::Clear(window);
}

TEST(Posting, InvalidWindowsFail) {
    SetLastError(0);
    EXPECT_FALSE(PostMessageW(WindowHandle(0x2222u), WM_COMMAND, 1, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    SetLastError(0);
    // Zero could also be a procedure's normal answer, so the last error, cleared beforehand, is
    // what tells the failure apart.
    EXPECT_EQ(SendMessageW(WindowHandle(0x2222u), WM_COMMAND, 1, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST(Posting, AFullQueueRefusesMore) {
    // PostMessageW's documentation: "There is a limit of 10,000 posted
    // messages per message queue"; Wine's queues take any number.
    if (qtp::test::kOnWine) GTEST_SKIP() << "Wine sets no limit on a queue's posted messages";
    // A window whose thread does not read its queue until told.
    std::promise<HWND> made;
    // Holds the owner back from its queue until the flooding is over; reading earlier would make
    // room and spoil the count.
    std::promise<void> drain;
    std::thread owner([&] {
        HWND window = Recorder::Create(TEXT("Flooded"));
        made.set_value(window);
        drain.get_future().wait();
        MSG message;
        while (PeekMessageW(&message, NULL, 0, 0, PM_REMOVE)) {
        }
        DestroyWindow(window);
        Recorder::Clear(window);
    });
    HWND flooded = made.get_future().get();
    // A separate thread is flooded so that its thousands of leftover messages vanish with it
    // instead of staying in the main thread's queue.
    std::thread([&] {
        // This thread's own queue, and another thread's window that does
        // not read its queue meanwhile.
        for (HWND target : {HWND(nullptr), flooded}) {
            SCOPED_TRACE(HandleValue(target));
            // The loop gives up at 20000, so it ends even where no limit is enforced. With the
            // limit, the call after the 10000th success fails and ends it; the post is then tried
            // again with a cleared last error.
            int accepted = 0;
            while (accepted < 20000 && PostMessageW(target, WM_USER, 0, 0)) ++accepted;
            EXPECT_EQ(accepted, 10000);
            SetLastError(0);
            EXPECT_FALSE(PostMessageW(target, WM_USER, 0, 0));
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_QUOTA));
        }
        MSG message;
        // Taking a single message from the thread's own full queue must make room for one more
        // post.
        ASSERT_TRUE(PeekMessageW(&message, NULL, 0, 0, PM_REMOVE));
        EXPECT_TRUE(PostMessageW(NULL, WM_USER, 0, 0));
    }).join();
    drain.set_value();
    owner.join();
}

TEST(QueueStatus, TellsWhatWaitsAndWhatIsNew) {
    std::thread([] {
        EXPECT_EQ(GetQueueStatus(QS_POSTMESSAGE | QS_SENDMESSAGE), 0u);
        PostMessageW(NULL, WM_USER, 0, 0);
        // The low word holds what is new, the high word what is present; a fresh message shows in
        // both. Asking also clears the new mark, which the next call relies on.
        EXPECT_EQ(GetQueueStatus(QS_POSTMESSAGE), static_cast<DWORD>(MAKELONG(QS_POSTMESSAGE, QS_POSTMESSAGE)));
        // Seen once: no longer new, still there.
        EXPECT_EQ(GetQueueStatus(QS_POSTMESSAGE), static_cast<DWORD>(MAKELONG(0, QS_POSTMESSAGE)));
        EXPECT_EQ(GetQueueStatus(QS_SENDMESSAGE), 0u);
        MSG message;
        PeekMessageW(&message, NULL, 0, 0, PM_REMOVE);
        EXPECT_EQ(GetQueueStatus(QS_POSTMESSAGE), 0u);
    }).join();
}

TEST(Translation, KeysBecomeCharacters) {
    HWND window = Recorder::Create(TEXT("Keys"));
    struct Case {
        WPARAM key;
        WPARAM character; // 0: none
    } cases[] = {{'A', 'a'}, {'7', '7'}, {VK_SPACE, ' '}, {VK_RETURN, '\r'}, {0x25 /* left */, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The key message is built by hand and never queued, so anything the peek below finds was
        // put there by TranslateMessage.
        MSG key{window, WM_KEYDOWN, c.key, 1, 0, {}};
        // TranslateMessage returns nonzero for every WM_KEYDOWN, even for the arrow that yields no
        // character, so only the peek can tell the two cases apart.
        EXPECT_TRUE(TranslateMessage(&key));
        MSG message{};
        BOOL got = PeekMessageW(&message, window, 0, 0, PM_REMOVE);
        EXPECT_EQ(got != FALSE, c.character != 0);
        if (got) {
            EXPECT_EQ(message.message, static_cast<UINT>(WM_CHAR));
            EXPECT_EQ(message.wParam, c.character);
        }
    }
    MSG command{window, WM_COMMAND, 1, 0, 0, {}};
    EXPECT_FALSE(TranslateMessage(&command));
    // Dispatching calls the window's procedure directly and returns its answer, 1000 + 1 for
    // command 1.
    EXPECT_EQ(DispatchMessageW(&command), 1001);
    DestroyWindow(window);
    Recorder::Clear(window);
}

} // namespace
} // namespace user_test
