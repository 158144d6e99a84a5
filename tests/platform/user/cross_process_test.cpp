// Windows and messages between processes: this test and window_peer
// processes on one desktop, whose directory path is longer than a socket
// address can hold.
#include "support/private_desktop.h"
#include "platform/user/peer_process.h"
#include "support/recorder.h"
#include "platform/user/vectors.h"

namespace user_test {
namespace {

// A desktop of this process's own, whose path is longer than a socket
// address can hold.
const auto* const desktop = ::testing::AddGlobalTestEnvironment(new PrivateDesktop(std::string(120, 'd')));

// Handles and process ids differ from run to run, so the recording keeps only whether the window
// was found and whether its owner was the child; the live values are reduced to the same yes or no
// before they are compared.
TEST_F(Peer, FoundAsRecorded) {
    const nlohmann::json& recorded = MiscVectors()["FindWindowW_other_process"];
    HWND window = StartPeer(u"GtProbe Process Window");
    EXPECT_EQ(window != nullptr, recorded["found"].get<bool>());
    // Titles match regardless of case.
    EXPECT_EQ(FindWindowW(nullptr, u"gtprobe process window"), window);
    DWORD pid = 0;
    EXPECT_NE(GetWindowThreadProcessId(window, &pid), 0u);
    EXPECT_EQ(pid == static_cast<DWORD>(peer_.Pid()), recorded["owner_pid_is_child"].get<bool>());
    EXPECT_EQ(SendMessageW(window, WM_COMMAND, 1, 0),
              recorded["SendMessageW_WM_COMMAND_cross_process_return"].get<int>());
    EXPECT_EQ(peer_.ReadLine(), "command 1 sent");
    WCHAR title[64];
    // The length leaves out the terminator: 7 + 1 + 7 + 1 + 6 = 22.
    EXPECT_EQ(GetWindowTextW(window, title, 64), 22);
    EXPECT_EQ(std::u16string(title), u"GtProbe Process Window");
}

TEST_F(Peer, TitlesWithALoneSurrogateAreFoundFromOtherProcesses) {
    // A lone surrogate has no valid UTF-8 form, so the title goes on the command line as an escape
    // spelled out in ASCII.
    ASSERT_TRUE(peer_.Start(WINDOW_PEER, {"Lone \\uDC00 low"}));
    ASSERT_EQ(peer_.ReadLine(), "ready");
    EXPECT_TRUE(FindWindowW(nullptr, u"Lone \xDC00 low"));
    // U+FFFD is the usual replacement for text that cannot be converted; a match here would mean
    // the surrogate was lost on the way.
    EXPECT_FALSE(FindWindowW(nullptr, u"Lone \xFFFD low"));
    // Now the other way round: this process owns the window, and a second process looks for it.
    HWND mine = Recorder::Create(u"Lone \xD800 high");
    ChildProcess finder;
    ASSERT_TRUE(finder.Start(WINDOW_PEER, {"--find", "Lone \\uD800 high"}));
    EXPECT_EQ(finder.ReadLine(), "found");
    DestroyWindow(mine);
    Recorder::Clear(mine);
}

// Of several top-level windows that match, FindWindowW answers the one on
// top of the Z order: the one made last, whichever process made it.
TEST_F(Peer, FindWindowAnswersTheWindowMadeLast) {
    HWND first = Recorder::Create(u"Twin");
    HWND peers = StartPeer(u"Twin");
    ASSERT_TRUE(first && peers);
    EXPECT_EQ(FindWindowW(nullptr, u"Twin"), peers);
    HWND last = Recorder::Create(u"Twin");
    EXPECT_EQ(FindWindowW(nullptr, u"Twin"), last);
    DestroyWindow(last);
    Recorder::Clear(last);
    // With the top window gone, the next one down answers, not the oldest.
    EXPECT_EQ(FindWindowW(nullptr, u"Twin"), peers);
    EXPECT_TRUE(PostMessageW(peers, WM_CLOSE, 0, 0));
    // A posted WM_CLOSE is only queued, so the peer's end is awaited before looking for its window
    // again.
    EXPECT_EQ(peer_.Reap(), 0);
    EXPECT_EQ(FindWindowW(nullptr, u"Twin"), first);
    DestroyWindow(first);
    Recorder::Clear(first);
}

TEST_F(Peer, PostedAndSentMessagesArrive) {
    HWND window = StartPeer(u"Peer");
    // The echo answers twice wParam plus lParam: 2 * 20 + 3 = 43. The next call's wParam does not
    // fit in 32 bits, so a shortened one would show in the result.
    EXPECT_EQ(SendMessageW(window, PeerEcho, 20, 3), 43);
    // Full-width parameters travel whole.
    EXPECT_EQ(SendMessageW(window, PeerEcho, 0x100000000ull, -5), 0x200000000ll - 5);
    EXPECT_TRUE(PostMessageW(window, WM_COMMAND, 40031, 0));
    EXPECT_EQ(peer_.ReadLine(), "command 40031 posted");
    EXPECT_TRUE(PostMessageW(window, WM_CLOSE, 0, 0));
    EXPECT_EQ(peer_.Reap(), 0);
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(Peer, OrderAsRecordedAcrossProcesses) {
    const nlohmann::json& recorded = MiscVectors()["message_order_cross_thread"];
    HWND window = StartPeer(u"Ordered", {"--wait-send"});
    std::vector<WPARAM> order;
    auto readCommand = [&] {
        std::optional<std::string> line = peer_.ReadLine();
        ASSERT_TRUE(line);
        // Skips the 8 characters of "command "; stoul then stops at the space after the number, so
        // "command 3 posted" gives 3.
        order.push_back(std::stoul(line->substr(8)));
    };
    // A post returns at once while a send waits for its answer, so the sent 2 may be handled
    // before the posted 1. The recording decides which order is right.
    PostMessageW(window, WM_COMMAND, 1, 0);
    SendMessageW(window, WM_COMMAND, 2, 0);
    // The recording slept here so that 3 and 4 came while 1 was handled;
    // this waits for 1 to be under way instead.
    readCommand();
    readCommand();
    PostMessageW(window, WM_COMMAND, 3, 0);
    SendMessageW(window, WM_COMMAND, 4, 0);
    readCommand();
    readCommand();
    EXPECT_EQ(order, recorded["order_received"].get<std::vector<WPARAM>>());
}

// A pointer means nothing in another process's address space. WM_CREATE and WM_COPYDATA carry 0
// here and are still refused, so the message number decides, not the value of lParam.
TEST_F(Peer, PointerMessagesDoNotCross) {
    HWND window = StartPeer(u"Pointers");
    WCHAR text[16] = u"";
    struct Case {
        UINT message;
        LPARAM lParam;
    } cases[] = {{WM_SETTEXT, reinterpret_cast<LPARAM>(u"x")},
                 {WM_GETTEXT, reinterpret_cast<LPARAM>(text)},
                 {WM_CREATE, 0},
                 {WM_COPYDATA, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        SetLastError(0);
        EXPECT_EQ(SendMessageW(window, c.message, 16, c.lParam), 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        EXPECT_FALSE(PostMessageW(window, c.message, 16, c.lParam));
    }
    // Setting the title would need such a pointer message; it fails, and the window is still found
    // under its old title.
    EXPECT_FALSE(SetWindowTextW(window, u"Renamed"));
    EXPECT_EQ(FindWindowW(nullptr, u"Pointers"), window);
}

TEST_F(Peer, SenderHandlesTheCallBack) {
    HWND window = StartPeer(u"Calling back");
    HWND self = Recorder::Create(u"Self");
    // The peer sends WM_COMMAND 77 to this window before it answers, so this thread must handle
    // that message while it waits inside SendMessageW; otherwise each side would wait for the
    // other.
    EXPECT_EQ(SendMessageW(window, PeerCallBack, self.value, 0), 1077 + 1);
    EXPECT_EQ(Recorder::Of(self), (std::vector<Received>{{WM_COMMAND, 77, 0, true}}));
    DestroyWindow(self);
    Recorder::Clear(self);
}

TEST_F(Peer, KilledProcessIsNeitherFoundNorReached) {
    HWND window = StartPeer(u"Doomed");
    ASSERT_TRUE(window);
    char entry[16];
    // The entry is named after the handle in eight hex digits; with "w-" and the terminator that
    // takes 11 of the 16 bytes.
    std::snprintf(entry, sizeof entry, "w-%08x", window.value);
    std::filesystem::path entryPath = std::filesystem::path(std::getenv("CE_DESKTOP_DIR")) / entry;
    ASSERT_TRUE(std::filesystem::exists(entryPath));
    // Makes the later check for no foreground window mean something: there was one before the
    // kill.
    ASSERT_TRUE(SetForegroundWindow(window));

    peer_.Kill(SIGKILL);
    // Ended but not yet reaped, then reaped: gone for the desktop either way.
    while (ProcessState(peer_.Pid()) != 'Z') std::this_thread::yield();
    // The first pass runs while the process is a zombie, whose pid still exists, so a mere test
    // for the pid would take it for alive.
    for (bool reaped : {false, true}) {
        SCOPED_TRACE(reaped);
        if (reaped) peer_.Reap();
        EXPECT_EQ(FindWindowW(nullptr, u"Doomed"), nullptr);
        EXPECT_EQ(GetForegroundWindow(), nullptr);
        EXPECT_FALSE(IsWindow(window));
        SetLastError(0);
        EXPECT_FALSE(PostMessageW(window, WM_COMMAND, 1, 0));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
        SetLastError(0);
        EXPECT_EQ(SendMessageW(window, WM_COMMAND, 1, 0), 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
        // SIGKILL cannot be caught, so the peer had no chance to delete its own entry.
        EXPECT_FALSE(std::filesystem::exists(entryPath));
    }
}

TEST_F(Peer, SendToAProcessThatDiesMeanwhileAnswersZero) {
    HWND window = StartPeer(u"Hanging");
    // Starts at a value other than the expected 0, so that 0 can only come from the call.
    LRESULT result = -1;
    // The send blocks until the peer answers or dies, so it needs a thread of its own while this
    // one does the killing.
    std::thread sender([&] { result = SendMessageW(window, PeerHang, 0, 0); });
    // Shows that the peer is already handling the message, so the kill falls in the middle of the
    // send and not before it.
    EXPECT_EQ(peer_.ReadLine(), "hanging");
    peer_.Kill(SIGKILL);
    // The result may be read only after the join, since the other thread writes it.
    sender.join();
    EXPECT_EQ(result, 0);
}

} // namespace
} // namespace user_test
