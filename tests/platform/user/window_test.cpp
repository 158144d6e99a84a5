// Window classes, creation and destruction, texts, FindWindowW and the
// foreground window, within one process. Documented behaviour: both builds
// run it.
#include "support/on_wine.h"
#include "support/recorder.h"
#include "platform/user/vectors.h"

namespace user_test {
namespace {

using qtp::test::WindowHandle;

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST(WindowClasses, NamesAreUniqueWithoutRegardToCase) {
    WNDCLASSW first{};
    first.lpfnWndProc = PlainProc;
    first.lpszClassName = TEXT("CaseClass");
    ATOM atom = RegisterClassW(&first);
    ASSERT_NE(atom, 0);

    WNDCLASSW again = first;
    again.lpszClassName = TEXT("CASECLASS");
    SetLastError(0);
    EXPECT_EQ(RegisterClassW(&again), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));

    // By atom, and by name in another case.
    HWND byAtom = CreateWindowExW(0, MAKEINTATOM(atom), TEXT("by atom"), 0, 0, 0, 0, 0, NULL, NULL, NULL, nullptr);
    HWND byName = CreateWindowExW(0, TEXT("caseclass"), TEXT("by name"), 0, 0, 0, 0, 0, NULL, NULL, NULL, nullptr);
    EXPECT_TRUE(byAtom);
    EXPECT_TRUE(byName);
    EXPECT_EQ(FindWindowW(MAKEINTATOM(atom), TEXT("by name")), byName);
    DestroyWindow(byAtom);
    DestroyWindow(byName);
}

TEST(WindowClasses, BadClassesAreRefused) {
    // The documentation of RegisterClassW and WNDCLASSW says nothing of a
    // class without a procedure or of no class at all; the stand-in refuses
    // both, where Wine registers the first and faults on the second.
    if (!qtp::test::kOnWine) {
        WNDCLASSW noProc{};
        noProc.lpszClassName = TEXT("NoProc");
        SetLastError(0);
        EXPECT_EQ(RegisterClassW(&noProc), 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        EXPECT_EQ(RegisterClassW(nullptr), 0);
    }

    SetLastError(0);
    EXPECT_EQ(CreateWindowExW(0, TEXT("NeverRegistered"), TEXT("x"), 0, 0, 0, 0, 0, NULL, NULL, NULL, nullptr),
              nullptr);
    // The documentation names no error for a class that was never
    // registered; Wine answers ERROR_CLASS_DOES_NOT_EXIST.
    if (!qtp::test::kOnWine) EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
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
    refusing.lpszClassName = TEXT("Refusing");
    ASSERT_NE(RegisterClassW(&refusing), 0);
    for (UINT stage : {WM_NCCREATE, WM_CREATE}) {
        SCOPED_TRACE(stage);
        refuseAt = stage;
        destroyedAfterRefusal = false;
        EXPECT_EQ(CreateWindowExW(0, TEXT("Refusing"), TEXT("Refused"), 0, 0, 0, 0, 0, NULL, NULL, NULL, nullptr),
                  nullptr);
        EXPECT_EQ(FindWindowW(TEXT("Refusing"), nullptr), nullptr);
        // Only a window refused at WM_CREATE existed far enough to be
        // destroyed: WM_CREATE's documentation, "If an application returns
        // -1, the window is destroyed"; Wine sends it no WM_DESTROY.
        if (!qtp::test::kOnWine) EXPECT_EQ(destroyedAfterRefusal, stage == WM_CREATE);
    }
}

TEST(WindowText, TitleIsSetTruncatedAndChanged) {
    HWND window = Recorder::Create(TEXT("Quillon Tunes"));
    ASSERT_TRUE(window);
    WCHAR text[32];
    std::fill(std::begin(text), std::end(text), TEXT('~'));
    EXPECT_EQ(GetWindowTextW(window, text, 32), 13);
    EXPECT_EQ(WText(text), TEXT("Quillon Tunes"));

    std::fill(std::begin(text), std::end(text), TEXT('~'));
    EXPECT_EQ(GetWindowTextW(window, text, 5), 4);
    EXPECT_EQ(WText(text), TEXT("Quil"));
    EXPECT_EQ(text[5], TEXT('~'));

    ASSERT_TRUE(SetWindowTextW(window, TEXT("Renamed\nline")));
    EXPECT_EQ(FindWindowW(nullptr, TEXT("Quillon Tunes")), nullptr);
    EXPECT_EQ(FindWindowW(nullptr, TEXT("renamed\nLINE")), window);
    DestroyWindow(window);
}

TEST(WindowText, InvalidWindowsAnswerNothing) {
    WCHAR text[8] = TEXT("sentry");
    SetLastError(0);
    EXPECT_EQ(GetWindowTextW(WindowHandle(0x1234u), text, 8), 0);
    EXPECT_EQ(text[0], 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(SetWindowTextW(WindowHandle(0x1234u), TEXT("x")));
    EXPECT_FALSE(IsWindow(NULL));
    DWORD pid = 77;
    EXPECT_EQ(GetWindowThreadProcessId(WindowHandle(0x1234u), &pid), 0u);
    EXPECT_EQ(pid, 77u);
}

// The recorded lookups of a window made by a second thread, replayed.
TEST(FindWindow, OtherThreadAsRecorded) {
    const nlohmann::json& recorded = MiscVectors()["FindWindowW_other_thread"];
    WNDCLASSW probe{};
    probe.lpfnWndProc = PlainProc;
    probe.lpszClassName = TEXT("GtProbeClass");
    ASSERT_NE(RegisterClassW(&probe), 0);
    std::mutex m;
    std::condition_variable changed;
    HWND window = NULL;
    DWORD creator = 0;
    bool done = false;
    std::thread owner([&] {
        HWND made = CreateWindowExW(0, TEXT("GtProbeClass"), TEXT("GtProbe Thread Window"), 0, 0, 0, 0, 0, NULL, NULL,
                                    NULL, nullptr);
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
    EXPECT_EQ(FindWindowW(nullptr, TEXT("GtProbe Thread Window")) == window, recorded["exact_title_found"].get<bool>());
    EXPECT_EQ(FindWindowW(nullptr, TEXT("gtprobe thread window")) == window,
              recorded["lowercase_title_found"].get<bool>());
    EXPECT_EQ(FindWindowW(TEXT("GtProbeClass"), nullptr) == window, recorded["class_only_found"].get<bool>());
    EXPECT_EQ(FindWindowW(nullptr, TEXT("GtProbe Thread")) == window, recorded["prefix_title_found"].get<bool>());
    EXPECT_EQ(FindWindowW(TEXT("OtherClass"), TEXT("GtProbe Thread Window")), nullptr);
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
    EXPECT_EQ(FindWindowW(TEXT("GtProbeClass"), nullptr), nullptr);
}

TEST(FindWindow, OnlyTopLevelFinishedWindows) {
    HWND parent = Recorder::Create(TEXT("Parent"));
    HWND child = CreateWindowExW(0, Recorder::kClass, TEXT("Child"), WS_CHILD, 0, 0, 0, 0, parent, NULL, NULL, nullptr);
    ASSERT_TRUE(child);
    EXPECT_TRUE(IsWindow(child));
    EXPECT_EQ(FindWindowW(nullptr, TEXT("Child")), nullptr);
    EXPECT_EQ(FindWindowW(nullptr, TEXT("Parent")), parent);
    SetLastError(0);
    EXPECT_EQ(CreateWindowExW(0, Recorder::kClass, TEXT("Orphan"), WS_CHILD, 0, 0, 0, 0, NULL, NULL, NULL, nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TLW_WITH_WSCHILD));
    DestroyWindow(child);
    DestroyWindow(parent);
}

TEST(DestroyWindow, SendsDestroyAndForgetsTheWindow) {
    HWND window = Recorder::Create(TEXT("Short-lived"));
    ASSERT_TRUE(PostMessageW(window, WM_USER, 1, 2));
    ASSERT_TRUE(DestroyWindow(window));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(FindWindowW(nullptr, TEXT("Short-lived")), nullptr);
    // Its posted messages went with it.
    MSG message;
    EXPECT_FALSE(PeekMessageW(&message, NULL, 0, 0, PM_REMOVE));
    EXPECT_FALSE(DestroyWindow(window));
}

TEST(Foreground, VisibleWindowsComeToTheFront) {
    HWND hidden = Recorder::Create(TEXT("Hidden"));
    HWND first = Recorder::Create(TEXT("First"), WS_VISIBLE);
    EXPECT_EQ(GetForegroundWindow(), first);
    HWND second = Recorder::Create(TEXT("Second"), WS_VISIBLE);
    EXPECT_EQ(GetForegroundWindow(), second);
    EXPECT_TRUE(SetForegroundWindow(hidden));
    EXPECT_EQ(GetForegroundWindow(), hidden);

    SetLastError(0);
    EXPECT_FALSE(SetForegroundWindow(WindowHandle(0x5678u)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(SetForegroundWindow(NULL));
    EXPECT_EQ(GetForegroundWindow(), hidden);

    // A destroyed foreground window leaves no foreground window on the
    // stand-in; Wine brings another window forward.
    DestroyWindow(hidden);
    if (!qtp::test::kOnWine) EXPECT_EQ(GetForegroundWindow(), nullptr);
    DestroyWindow(first);
    DestroyWindow(second);
}

} // namespace
} // namespace user_test
