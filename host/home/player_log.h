// Follows the stand-in player's log: every new line is posted to the host
// thread's window (WM_HOME_PLAYER_LINE), from a thread of its own that
// looks at the file every few milliseconds.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

namespace home {

class PlayerLog {
public:
    // Lines already in the file are not reported.
    PlayerLog(const std::string& path, HWND window);
    ~PlayerLog();
    PlayerLog(const PlayerLog&) = delete;
    PlayerLog& operator=(const PlayerLog&) = delete;

    bool Start();
    // Stops the thread, then posts what the file gained since its last look.
    void Stop();

private:
    static DWORD WINAPI Follow(LPVOID self);
    // Answers how many bytes it read.
    std::size_t PostNewLines();

    std::string path_;
    HWND window_;
    std::atomic<bool> stop_{false};
    HANDLE thread_ = NULL;
    std::uint64_t offset_ = 0;
    std::string partial_;
};

} // namespace home
