#include "host/home/player_log.h"

#include "host/home/messages.h"

#include "host/common/guarded_file.h"

namespace home {

namespace {

// Emulated milliseconds between two looks at the file.
const DWORD kLookEvery = 20;
// The most read at one look, and the longest line kept waiting for its end
// (a longer one is passed on in pieces of this size).
const std::size_t kPiece = 64 * 1024;

} // namespace

PlayerLog::PlayerLog(const std::string& path, HWND window) : path_(path), window_(window) {
    std::uint64_t size = 0;
    std::string why;
    if (guarded::Examine(path_, &size, &why, UINT64_MAX) == guarded::Found::File) offset_ = size;
}

PlayerLog::~PlayerLog() { Stop(); }

bool PlayerLog::Start() {
    thread_ = CreateThread(nullptr, 0, Follow, this, 0, nullptr);
    return thread_ != nullptr;
}

void PlayerLog::Stop() {
    if (!thread_) return;
    stop_ = true;
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    thread_ = NULL;
    // What the player wrote last, up to the size of one guarded file.
    for (std::uint64_t taken = 0; taken < guarded::kLargestGuardedFile;) {
        std::size_t got = PostNewLines();
        if (got < kPiece) break;
        taken += got;
    }
}

DWORD WINAPI PlayerLog::Follow(LPVOID self) {
    PlayerLog* log = static_cast<PlayerLog*>(self);
    while (!log->stop_) {
        log->PostNewLines();
        Sleep(kLookEvery);
    }
    return 0;
}

std::size_t PlayerLog::PostNewLines() {
    // A file that is not a regular one (the name taken by a pipe or a link
    // during the run) is not read.
    guarded::ReadResult read = guarded::ReadPart(path_, offset_, kPiece);
    if (read.found != guarded::Found::File) return 0;
    offset_ += read.bytes.size();
    partial_ += read.bytes;
    // The player writes each line whole; a line without its end is kept for
    // the next look.
    for (;;) {
        std::size_t end = partial_.find('\n');
        if (end == std::string::npos && partial_.size() < kPiece) break;
        std::size_t take = end == std::string::npos ? kPiece : end;
        std::string* line = new std::string(partial_.substr(0, take));
        partial_.erase(0, end == std::string::npos ? take : take + 1);
        if (!PostMessageW(window_, WM_HOME_PLAYER_LINE, 0, reinterpret_cast<LPARAM>(line))) delete line;
    }
    return read.bytes.size();
}

} // namespace home
