// Windows of another process: found, sent to, posted to and called back
// from, with echo_peer as that process. Documented behaviour: both builds
// run it.
#include "platform/user/peer_messages.h"
#include "support/recorder.h"
#include "platform/user/vectors.h"

#include <shellapi.h>

#include <cstdio>

namespace user_test {
namespace {

using qtp::test::HandleValue;

// A generous bound on how long the peer takes to start or to end.
constexpr DWORD kBoundMs = 30000;

// An echo_peer process with a window of that title, reporting to `report`.
class EchoPeer {
public:
    // Returns with no process when the launch fails and with no window when none appears within
    // the bound, so tests check Process() or Window() before going on. The char-by-char widening
    // suits ASCII titles only.
    EchoPeer(const char* title, HWND report) : title_(title, title + std::strlen(title)) {
        const std::string program = ECHO_PEER;
        const WText file(program.begin(), program.end());
        char handle[32];
        // Begins with the quote that closes the title, so the whole becomes "EchoPeer Found
        // Window" 1a2b. Quote, space, at most 16 hex digits and the terminator make 19 characters,
        // within the 32.
        std::snprintf(handle, sizeof handle, "\" %llx", static_cast<unsigned long long>(HandleValue(report)));
        const std::string parameters = "\"" + std::string(title) + handle;
        const WText wideParameters(parameters.begin(), parameters.end());
        SHELLEXECUTEINFOW info{};
        info.cbSize = sizeof info;
        // NOCLOSEPROCESS hands back the process handle that the destructor waits on and closes;
        // NO_UI keeps an error box from blocking the run.
        info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
        info.lpFile = file.c_str();
        info.lpParameters = wideParameters.c_str();
        info.nShow = SW_HIDE;
        if (!ShellExecuteExW(&info)) return;
        process_ = info.hProcess;
        // Its window exists once FindWindowW sees it.
        for (DWORD start = GetTickCount(); !window_ && GetTickCount() - start < kBoundMs; Sleep(5))
            window_ = FindWindowW(TEXT("EchoPeerClass"), title_.c_str());
    }

    ~EchoPeer() {
        if (!process_) return;
        // A test may have closed the window already; then only the wait for the process remains.
        if (IsWindow(window_)) PostMessageW(window_, WM_CLOSE, 0, 0);
        WaitForSingleObject(process_, kBoundMs);
        CloseHandle(process_);
    }

    HWND Window() const { return window_; }
    HANDLE Process() const { return process_; }

private:
    WText title_;
    HANDLE process_ = NULL;
    HWND window_ = NULL;
};

TEST(OtherProcess, FoundAnsweredAndReachedAsRecorded) {
    const nlohmann::json& recorded = MiscVectors()["FindWindowW_other_process"];
    // Declared before the peer and so destroyed after it: the window that the peer reports to
    // outlives the peer.
    WindowThread reports(TEXT("EchoReports"));
    EchoPeer peer("EchoPeer Found Window", reports.Window());
    HWND window = peer.Window();
    ASSERT_TRUE(peer.Process());
    EXPECT_EQ(window != nullptr, recorded["found"].get<bool>());
    ASSERT_TRUE(window);
    // A null class matches any class, and the title is compared without regard to case.
    EXPECT_EQ(FindWindowW(nullptr, TEXT("echopeer found window")), window);
    DWORD pid = 0;
    EXPECT_NE(GetWindowThreadProcessId(window, &pid), 0u);
    EXPECT_NE(pid, 0u);
    EXPECT_NE(pid, GetCurrentProcessId());
    WCHAR title[64];
    EXPECT_EQ(GetWindowTextW(window, title, 64), 21);
    EXPECT_EQ(WText(title), TEXT("EchoPeer Found Window"));

    EXPECT_EQ(SendMessageW(window, WM_COMMAND, 1, 0),
              recorded["SendMessageW_WM_COMMAND_cross_process_return"].get<int>());
    // The echo is wParam * 2 + lParam, here 20 * 2 + 3 = 43.
    EXPECT_EQ(SendMessageW(window, PeerEcho, 20, 3), 43);
    EXPECT_TRUE(PostMessageW(window, WM_COMMAND, 40031, 0));
    // One report per command, in order: 1 with a 1 for the sent one, 40031 with a 0 for the posted
    // one. The echo brings no report.
    EXPECT_EQ(Recorder::WaitFor(reports.Window(), 2),
              (std::vector<Received>{{PeerReport, 1, 1, false}, {PeerReport, 40031, 0, false}}));
}

TEST(OtherProcess, SenderHandlesTheCallBackWhileItWaits) {
    WindowThread reports(TEXT("EchoCallBackReports"));
    EchoPeer peer("EchoPeer Calling Back", reports.Window());
    ASSERT_TRUE(peer.Window());
    HWND self = Recorder::Create(TEXT("EchoPeer Caller"));
    // This thread is blocked in its send when the peer sends command 77 back to it. Unless the
    // wait itself handled that message, each side would wait for the other. The caller's window
    // answers 1077, and the peer adds 1.
    EXPECT_EQ(SendMessageW(peer.Window(), PeerCallBack, HandleValue(self), 0), 1077 + 1);
    EXPECT_EQ(Recorder::Of(self), (std::vector<Received>{{WM_COMMAND, 77, 0, true}}));
    DestroyWindow(self);
    Recorder::Clear(self);
}

TEST(OtherProcess, AClosedWindowIsGoneAndItsProcessEnds) {
    WindowThread reports(TEXT("EchoCloseReports"));
    EchoPeer peer("EchoPeer Closed Window", reports.Window());
    HWND window = peer.Window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(PostMessageW(window, WM_CLOSE, 0, 0));
    // Waiting for the process first keeps the checks below from racing with the close, which was
    // only posted.
    EXPECT_EQ(WaitForSingleObject(peer.Process(), kBoundMs), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(FindWindowW(TEXT("EchoPeerClass"), TEXT("EchoPeer Closed Window")), nullptr);
    // Cleared so that the code read below can only come from this post.
    SetLastError(0);
    EXPECT_FALSE(PostMessageW(window, WM_COMMAND, 1, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

} // namespace
} // namespace user_test
