#include "host/home/player_log.h"

#include "host/home/messages.h"

#include <fstream>

namespace home {

namespace {

// Emulated milliseconds between two looks at the file.
const DWORD kLookEvery = 20;

} // namespace

PlayerLog::PlayerLog(const std::string& path, HWND window) : path_(path), window_(window) {
    std::ifstream in(path_, std::ios::binary | std::ios::ate);
    if (in) offset_ = static_cast<unsigned long long>(in.tellg());
}

PlayerLog::~PlayerLog() { Stop(); }

bool PlayerLog::Start() {
    thread_ = CreateThread(nullptr, 0, Follow, this, 0, nullptr);
    return thread_ != NULL;
}

void PlayerLog::Stop() {
    if (!thread_) return;
    stop_ = true;
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    thread_ = NULL;
    PostNewLines();
}

DWORD WINAPI PlayerLog::Follow(LPVOID self) {
    PlayerLog* log = static_cast<PlayerLog*>(self);
    while (!log->stop_) {
        log->PostNewLines();
        Sleep(kLookEvery);
    }
    return 0;
}

void PlayerLog::PostNewLines() {
    std::ifstream in(path_, std::ios::binary);
    if (!in) return;
    in.seekg(static_cast<std::streamoff>(offset_));
    char chunk[4096];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        std::streamsize got = in.gcount();
        offset_ += static_cast<unsigned long long>(got);
        partial_.append(chunk, static_cast<std::size_t>(got));
    }
    // The player writes each line whole; a line without its end is kept for
    // the next look.
    for (std::size_t end = partial_.find('\n'); end != std::string::npos; end = partial_.find('\n')) {
        std::string* line = new std::string(partial_.substr(0, end));
        partial_.erase(0, end + 1);
        if (!PostMessageW(window_, WM_HOME_PLAYER_LINE, 0, reinterpret_cast<LPARAM>(line))) delete line;
    }
}

} // namespace home
