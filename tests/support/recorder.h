// Windows that record what reaches their procedure, on the test's thread or
// on a thread of their own.
#pragma once

#include <windows.h>

#include "support/window_handle.h"
#include "support/window_message.h"
#include "support/wtext.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace user_test {

using Received = qtp::test::WindowMessage;

// A recorder answers WM_COMMAND with wParam + 1000 and leaves everything
// else to DefWindowProcW; it records WM_COMMAND, WM_EXITMENULOOP, WM_CLOSE
// and messages from WM_USER on.
class Recorder {
public:
    static constexpr const WCHAR* kClass = TEXT("RecorderClass");

    static void Register() {
        static bool registered = [] {
            WNDCLASSW windowClass{};
            windowClass.lpfnWndProc = Proc;
            windowClass.lpszClassName = kClass;
            return RegisterClassW(&windowClass) != 0;
        }();
        ASSERT_TRUE(registered);
    }

    static HWND Create(const WCHAR* title, DWORD style = 0) {
        Register();
        return CreateWindowExW(0, kClass, title, style, 0, 0, 0, 0, NULL, NULL, NULL, nullptr);
    }

    static std::vector<Received> Of(HWND window) {
        std::lock_guard<std::mutex> hold(mutex());
        return records()[qtp::test::HandleValue(window)];
    }

    // Waits (within a generous bound) until the window has `count` records.
    static std::vector<Received> WaitFor(HWND window, std::size_t count) {
        std::unique_lock<std::mutex> lock(mutex());
        changed().wait_for(lock, std::chrono::seconds(20),
                           [&] { return records()[qtp::test::HandleValue(window)].size() >= count; });
        return records()[qtp::test::HandleValue(window)];
    }

    static void Clear(HWND window) {
        std::lock_guard<std::mutex> hold(mutex());
        records().erase(qtp::test::HandleValue(window));
    }

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_COMMAND || message == WM_EXITMENULOOP || message == WM_CLOSE || message >= WM_USER) {
            std::lock_guard<std::mutex> hold(mutex());
            records()[qtp::test::HandleValue(window)].push_back(
                Received{message, wParam, lParam, InSendMessage() != FALSE});
            changed().notify_all();
        }
        if (message == WM_COMMAND) return static_cast<LRESULT>(wParam + 1000);
        if (message == WM_DESTROY && quitOnDestroy()) PostQuitMessage(0);
        return DefWindowProcW(window, message, wParam, lParam);
    }

    friend class WindowThread;
    // Set on a WindowThread's thread: its loop ends with its window.
    static bool& quitOnDestroy() {
        static thread_local bool quit = false;
        return quit;
    }

    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::condition_variable& changed() {
        static std::condition_variable c;
        return c;
    }
    static std::map<std::uintptr_t, std::vector<Received>>& records() {
        static std::map<std::uintptr_t, std::vector<Received>> r;
        return r;
    }
};

// A recorder window on a thread of its own, pumping messages until the
// window is destroyed. beforeLoop runs on that thread once the window exists.
class WindowThread {
public:
    explicit WindowThread(WText title, std::function<void()> beforeLoop = {}) {
        std::mutex m;
        std::condition_variable ready;
        bool created = false;
        thread_ = std::thread([&, title, beforeLoop] {
            Recorder::quitOnDestroy() = true;
            HWND window = Recorder::Create(title.c_str());
            {
                std::lock_guard<std::mutex> hold(m);
                window_ = window;
                threadId_ = GetCurrentThreadId();
                created = true;
                // Under the lock: the constructor may return, and its
                // condition go, as soon as the lock is let go.
                ready.notify_all();
            }
            if (!window) return;
            if (beforeLoop) beforeLoop();
            MSG message;
            while (GetMessageW(&message, NULL, 0, 0) > 0) DispatchMessageW(&message);
        });
        std::unique_lock<std::mutex> lock(m);
        ready.wait(lock, [&] { return created; });
    }

    ~WindowThread() {
        if (IsWindow(window_)) PostMessageW(window_, WM_CLOSE, 0, 0);
        thread_.join();
        Recorder::Clear(window_);
    }

    HWND Window() const { return window_; }
    DWORD ThreadId() const { return threadId_; }

private:
    std::thread thread_;
    HWND window_ = NULL;
    DWORD threadId_ = 0;
};

// Takes every message waiting for the calling thread and dispatches it.
inline void Pump() {
    MSG message;
    while (PeekMessageW(&message, NULL, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

} // namespace user_test
