// A window under the player's title on a thread of its own, so that the
// row's commands find a player at once. It notes the commands, menu-loop
// ends and close requests it is sent, and closes on WM_CLOSE. Both builds
// compile it.
#pragma once

#include <windows.h>

#include "support/window_message.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace qtp::test {

class PlayerWindow {
public:
    PlayerWindow() {
        std::unique_lock<std::mutex> lock(mutex_);
        thread_ = std::thread([this] { Run(); });
        changed_.wait(lock, [this] { return started_; });
    }
    ~PlayerWindow() {
        if (IsWindow(window_)) PostMessageW(window_, WM_CLOSE, 0, 0);
        thread_.join();
    }
    PlayerWindow(const PlayerWindow&) = delete;
    PlayerWindow& operator=(const PlayerWindow&) = delete;

    HWND Window() const { return window_; }

    std::vector<WindowMessage> Messages() const {
        std::lock_guard<std::mutex> hold(mutex_);
        return messages_;
    }
    // Waits (within a generous bound) until `count` messages have come.
    std::vector<WindowMessage> WaitFor(std::size_t count) const {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(20), [&] { return messages_.size() >= count; });
        return messages_;
    }
    void Clear() {
        std::lock_guard<std::mutex> hold(mutex_);
        messages_.clear();
    }

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        PlayerWindow* self = Current();
        if (self && (message == WM_COMMAND || message == WM_EXITMENULOOP || message == WM_CLOSE)) {
            std::lock_guard<std::mutex> hold(self->mutex_);
            self->messages_.push_back(WindowMessage{message, wParam, lParam, InSendMessage() != FALSE});
            self->changed_.notify_all();
        }
        if (message == WM_CLOSE) {
            DestroyWindow(window);
            PostQuitMessage(0);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    // The window's messages are handled on the thread that made it, which
    // belongs to one PlayerWindow.
    static PlayerWindow*& Current() {
        static thread_local PlayerWindow* current = nullptr;
        return current;
    }

    void Run() {
        Current() = this;
        static const bool registered = [] {
            WNDCLASSW windowClass{};
            windowClass.lpfnWndProc = Proc;
            windowClass.lpszClassName = TEXT("TestPlayerWindow");
            return RegisterClassW(&windowClass) != 0;
        }();
        HWND window = registered ? CreateWindowExW(0, TEXT("TestPlayerWindow"), TEXT("Quillon Tunes"), WS_POPUP, 0, 0,
                                                   0, 0, NULL, NULL, NULL, nullptr)
                                 : NULL;
        {
            std::lock_guard<std::mutex> hold(mutex_);
            window_ = window;
            started_ = true;
            changed_.notify_all();
        }
        if (!window) return;
        MSG message;
        while (GetMessageW(&message, NULL, 0, 0) > 0) DispatchMessageW(&message);
    }

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool started_ = false;
    HWND window_ = NULL;
    std::vector<WindowMessage> messages_;
    std::thread thread_;
};

} // namespace qtp::test
