// Message queues, one per thread: posted messages in arrival order, and
// messages sent by other threads or processes, which the thread handles
// before it looks at the posted ones.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace ce::user {

class ThreadQueue;

// Where the answer to a message sent inside this process goes.
struct Reply {
    std::atomic<bool> done{false};
    LRESULT result = 0;
    std::shared_ptr<ThreadQueue> waiter;
};

// A sent message waiting to be handled. Its answer goes to exactly one of
// reply (a thread of this process) and replySocket (another process).
struct SentMessage {
    std::uint32_t hwnd = 0;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::shared_ptr<Reply> reply;
    int replySocket = -1;
};

// Hands the answer back to the sender and wakes it.
void Complete(SentMessage& message, LRESULT result);

class ThreadQueue {
public:
    explicit ThreadQueue(DWORD threadId);
    ~ThreadQueue();
    ThreadQueue(const ThreadQueue&) = delete;
    ThreadQueue& operator=(const ThreadQueue&) = delete;

    DWORD ThreadId() const { return threadId_; }

    // Both answer false once the thread has ended.
    bool Post(const MSG& message);
    bool PushSent(SentMessage message);

    std::optional<SentMessage> PopSent();
    // The first posted message for the filters (hWnd: null for any, -1 for
    // thread messages only, else that window; a 0..0 range for any
    // message), taken out when remove is set.
    bool TakePosted(std::uint32_t hwnd, UINT first, UINT last, bool remove, MSG* out);
    void PostQuit(int exitCode);
    // The pending quit, taken out when remove is set.
    bool TakeQuit(bool remove, int* exitCode);
    // Drops the posted messages of a destroyed window.
    void DropPosted(std::uint32_t hwnd);
    DWORD Status(UINT flags);

    void Wake();
    // Waits until woken, or until extraFd (when not -1) is readable or
    // closed. Answers whether extraFd is ready.
    bool Wait(int extraFd);
    int WakeFd() const { return wakeFd_; }

    // The thread has ended: answers the sent messages that it will never
    // handle; later posts and sends are refused.
    std::vector<SentMessage> Close();

private:
    void NoteArrival(DWORD bits);

    const DWORD threadId_;
    const int wakeFd_;
    std::mutex mutex_;
    std::deque<MSG> posted_;
    std::deque<SentMessage> sent_;
    bool quit_ = false;
    int quitCode_ = 0;
    DWORD newBits_ = 0;
    bool closed_ = false;
};

// The calling thread's queue, made on first use; it closes when the thread
// ends, taking the thread's windows with it.
std::shared_ptr<ThreadQueue> CurrentQueue();
// The queue of a thread of this process; null when it has none.
std::shared_ptr<ThreadQueue> QueueOfThread(DWORD threadId);

// Handles every message sent to the calling thread that is waiting.
void HandleSentMessages(ThreadQueue& queue);

} // namespace ce::user
