// A window under the player's title on a thread of its own, so that the
// row's commands find a player at once; it takes whatever it is sent.
// Both builds compile it.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace qtp::test {

class PlayerWindow {
public:
    PlayerWindow() {
        std::unique_lock<std::mutex> lock(mutex_);
        thread_ = std::thread([this] { Run(); });
        ready_.wait(lock, [this] { return started_; });
    }
    ~PlayerWindow() {
        if (window_) PostMessageW(window_, WM_CLOSE, 0, 0);
        thread_.join();
    }
    HWND Window() const { return window_; }

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_CLOSE) {
            DestroyWindow(window);
            PostQuitMessage(0);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    void Run() {
        static const bool registered = [] {
            WNDCLASSW windowClass{};
            windowClass.lpfnWndProc = Proc;
            windowClass.lpszClassName = TEXT("TestPlayerWindow");
            return RegisterClassW(&windowClass) != 0;
        }();
        HWND window = registered ? CreateWindowExW(0, TEXT("TestPlayerWindow"), TEXT("Quillon Tunes"), WS_POPUP, 0,
                                                   0, 0, 0, NULL, NULL, NULL, nullptr)
                                 : NULL;
        {
            std::lock_guard<std::mutex> hold(mutex_);
            window_ = window;
            started_ = true;
            ready_.notify_all();
        }
        if (!window) return;
        MSG message;
        while (GetMessageW(&message, NULL, 0, 0) > 0) DispatchMessageW(&message);
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    bool started_ = false;
    HWND window_ = NULL;
    std::thread thread_;
};

} // namespace qtp::test
