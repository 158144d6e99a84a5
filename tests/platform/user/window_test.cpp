// Window classes, creation and destruction, texts, FindWindowW and the
// foreground window, within one process.
#include "support/private_desktop.h"
#include "support/recorder.h"
#include "platform/user/vectors.h"

#include <ceplatform/desktop.h>

#include <sys/stat.h>

#include <filesystem>

namespace user_test {
namespace {

const auto* const desktop = ::testing::AddGlobalTestEnvironment(new PrivateDesktop);

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST(WindowClasses, NamesAreUniqueWithoutRegardToCase) {
    WNDCLASSW first{};
    first.lpfnWndProc = PlainProc;
    first.lpszClassName = u"CaseClass";
    ATOM atom = RegisterClassW(&first);
    ASSERT_NE(atom, 0);

    WNDCLASSW again = first;
    again.lpszClassName = u"CASECLASS";
    SetLastError(0);
    EXPECT_EQ(RegisterClassW(&again), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));

    // By atom, and by name in another case.
    HWND byAtom = CreateWindowExW(0, MAKEINTATOM(atom), u"by atom", 0, 0, 0, 0, 0, NULL, NULL, NULL, nullptr);
    HWND byName = CreateWindowExW(0, u"caseclass", u"by name", 0, 0, 0, 0, 0, NULL, NULL, NULL, nullptr);
    EXPECT_TRUE(byAtom);
    EXPECT_TRUE(byName);
    EXPECT_EQ(FindWindowW(MAKEINTATOM(atom), u"by name"), byName);
    DestroyWindow(byAtom);
    DestroyWindow(byName);
}

TEST(WindowClasses, BadClassesAreRefused) {
    WNDCLASSW noProc{};
    noProc.lpszClassName = u"NoProc";
    SetLastError(0);
    EXPECT_EQ(RegisterClassW(&noProc), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(RegisterClassW(nullptr), 0);

    SetLastError(0);
    EXPECT_EQ(CreateWindowExW(0, u"NeverRegistered", u"x", 0, 0, 0, 0, 0, NULL, NULL, NULL, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
}

// A class whose procedure refuses creation at WM_NCCREATE or WM_CREATE.
UINT refuseAt = 0;
bool destroyedAfterRefusal = false;
LRESULT CALLBACK RefusingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE && refuseAt == WM_NCCREATE) return FALSE;
    if (message == WM_CREATE && refuseAt == WM_CREATE) return -1;
    if (message == WM_DESTROY) destroyedAfterRefusal = true;
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST(WindowCreation, RefusedCreationLeavesNoWindow) {
    WNDCLASSW refusing{};
    refusing.lpfnWndProc = RefusingProc;
    refusing.lpszClassName = u"Refusing";
    ASSERT_NE(RegisterClassW(&refusing), 0);
    for (UINT stage : {WM_NCCREATE, WM_CREATE}) {
        SCOPED_TRACE(stage);
        refuseAt = stage;
        destroyedAfterRefusal = false;
        EXPECT_EQ(CreateWindowExW(0, u"Refusing", u"Refused", 0, 0, 0, 0, 0, NULL, NULL, NULL, nullptr), nullptr);
        EXPECT_EQ(FindWindowW(u"Refusing", nullptr), nullptr);
        // Only a window refused at WM_CREATE existed far enough to be destroyed.
        EXPECT_EQ(destroyedAfterRefusal, stage == WM_CREATE);
    }
}

TEST(WindowText, TitleIsSetTruncatedAndChanged) {
    HWND window = Recorder::Create(u"Quillon Tunes");
    ASSERT_TRUE(window);
    WCHAR text[32];
    std::fill(std::begin(text), std::end(text), u'~');
    EXPECT_EQ(GetWindowTextW(window, text, 32), 13);
    EXPECT_EQ(std::u16string(text), u"Quillon Tunes");

    std::fill(std::begin(text), std::end(text), u'~');
    EXPECT_EQ(GetWindowTextW(window, text, 5), 4);
    EXPECT_EQ(std::u16string(text), u"Quil");
    EXPECT_EQ(text[5], u'~');

    ASSERT_TRUE(SetWindowTextW(window, u"Renamed\nline"));
    EXPECT_EQ(FindWindowW(nullptr, u"Quillon Tunes"), nullptr);
    EXPECT_EQ(FindWindowW(nullptr, u"renamed\nLINE"), window);
    DestroyWindow(window);
}

TEST(WindowText, InvalidWindowsAnswerNothing) {
    WCHAR text[8] = u"sentry";
    SetLastError(0);
    EXPECT_EQ(GetWindowTextW(HWND(0x1234u), text, 8), 0);
    EXPECT_EQ(text[0], 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(SetWindowTextW(HWND(0x1234u), u"x"));
    EXPECT_FALSE(IsWindow(NULL));
    DWORD pid = 77;
    EXPECT_EQ(GetWindowThreadProcessId(HWND(0x1234u), &pid), 0u);
    EXPECT_EQ(pid, 77u);
}

// The recorded lookups of a window made by a second thread, replayed.
TEST(FindWindow, OtherThreadAsRecorded) {
    const nlohmann::json& recorded = MiscVectors()["FindWindowW_other_thread"];
    WNDCLASSW probe{};
    probe.lpfnWndProc = PlainProc;
    probe.lpszClassName = u"GtProbeClass";
    ASSERT_NE(RegisterClassW(&probe), 0);
    std::mutex m;
    std::condition_variable changed;
    HWND window = NULL;
    DWORD creator = 0;
    bool done = false;
    std::thread owner([&] {
        HWND made = CreateWindowExW(0, u"GtProbeClass", u"GtProbe Thread Window", 0, 0, 0, 0, 0, NULL, NULL, NULL,
                                    nullptr);
        std::unique_lock<std::mutex> lock(m);
        window = made;
        creator = GetCurrentThreadId();
        changed.notify_all();
        changed.wait(lock, [&] { return done; });
    });
    {
        std::unique_lock<std::mutex> lock(m);
        changed.wait(lock, [&] { return window != nullptr; });
    }
    EXPECT_EQ(FindWindowW(nullptr, u"GtProbe Thread Window") == window, recorded["exact_title_found"].get<bool>());
    EXPECT_EQ(FindWindowW(nullptr, u"gtprobe thread window") == window, recorded["lowercase_title_found"].get<bool>());
    EXPECT_EQ(FindWindowW(u"GtProbeClass", nullptr) == window, recorded["class_only_found"].get<bool>());
    EXPECT_EQ(FindWindowW(nullptr, u"GtProbe Thread") == window, recorded["prefix_title_found"].get<bool>());
    EXPECT_EQ(FindWindowW(u"OtherClass", u"GtProbe Thread Window"), nullptr);
    DWORD pid = 0;
    EXPECT_EQ(GetWindowThreadProcessId(window, &pid) == creator, recorded["owner_thread_is_creator"].get<bool>());
    EXPECT_EQ(pid == GetCurrentProcessId(), recorded["owner_pid_is_self"].get<bool>());

    // Only its own thread destroys it; when that thread ends the window goes.
    SetLastError(0);
    EXPECT_FALSE(DestroyWindow(window));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    {
        std::lock_guard<std::mutex> hold(m);
        done = true;
    }
    changed.notify_all();
    owner.join();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(FindWindowW(u"GtProbeClass", nullptr), nullptr);
}

TEST(FindWindow, OnlyTopLevelFinishedWindows) {
    HWND parent = Recorder::Create(u"Parent");
    HWND child = CreateWindowExW(0, Recorder::kClass, u"Child", WS_CHILD, 0, 0, 0, 0, parent, NULL, NULL, nullptr);
    ASSERT_TRUE(child);
    EXPECT_TRUE(IsWindow(child));
    EXPECT_EQ(FindWindowW(nullptr, u"Child"), nullptr);
    EXPECT_EQ(FindWindowW(nullptr, u"Parent"), parent);
    SetLastError(0);
    EXPECT_EQ(CreateWindowExW(0, Recorder::kClass, u"Orphan", WS_CHILD, 0, 0, 0, 0, NULL, NULL, NULL, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    DestroyWindow(child);
    DestroyWindow(parent);
}

TEST(DestroyWindow, SendsDestroyAndForgetsTheWindow) {
    HWND window = Recorder::Create(u"Short-lived");
    ASSERT_TRUE(PostMessageW(window, WM_USER, 1, 2));
    ASSERT_TRUE(DestroyWindow(window));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(FindWindowW(nullptr, u"Short-lived"), nullptr);
    // Its posted messages went with it.
    MSG message;
    EXPECT_FALSE(PeekMessageW(&message, NULL, 0, 0, PM_REMOVE));
    EXPECT_FALSE(DestroyWindow(window));
}

TEST(Foreground, VisibleWindowsComeToTheFront) {
    HWND hidden = Recorder::Create(u"Hidden");
    HWND first = Recorder::Create(u"First", WS_VISIBLE);
    EXPECT_EQ(GetForegroundWindow(), first);
    HWND second = Recorder::Create(u"Second", WS_VISIBLE);
    EXPECT_EQ(GetForegroundWindow(), second);
    EXPECT_TRUE(SetForegroundWindow(hidden));
    EXPECT_EQ(GetForegroundWindow(), hidden);

    SetLastError(0);
    EXPECT_FALSE(SetForegroundWindow(HWND(0x5678u)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(SetForegroundWindow(NULL));
    EXPECT_EQ(GetForegroundWindow(), hidden);

    // A destroyed foreground window leaves no foreground window.
    DestroyWindow(hidden);
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    DestroyWindow(first);
    DestroyWindow(second);
}

TEST(Desktop, DirectoryIsOwnerOnly) {
    char path[4096];
    ASSERT_GT(CeGetDesktopDirectory(path, sizeof path), 0u);
    const char* configured = std::getenv("CE_DESKTOP_DIR");
    ASSERT_NE(configured, nullptr);
    EXPECT_EQ(std::string(path), configured);
    struct stat st;
    ASSERT_EQ(stat(path, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(CeGetDesktopDirectory(path, 3), std::strlen(configured) + 1);
}

} // namespace
} // namespace user_test
