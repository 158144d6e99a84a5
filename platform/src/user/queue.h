// A thread's message queue: posted messages in arrival order (at most
// kMaxPosted of them), and messages sent by other threads or processes,
// which the thread handles before it looks at the posted ones. A thread of
// another process that sends to this thread's windows has a connection of
// its own to this thread (a send link), which this thread reads itself; a
// post link is read by whichever of the listener and the waiting threads is
// told of an arrival first (wire.h). The links are the wire's: this layer
// sees them through the two classes below, and knows no socket's contents.
#pragma once

#include <windows.h>

#include "kernel/emulated_time.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <poll.h>

namespace ce::user {

class ThreadQueue;

// A number that no other link of this process has had or will have: a
// link's name in the event sets that watch it, where its address or
// descriptor could be a later link's.
std::uint64_t NewLinkId();

// Where the answer to a message sent inside this process goes.
struct Reply {
    std::atomic<bool> done{false};
    LRESULT result = 0;
    std::shared_ptr<ThreadQueue> waiter;
};

struct SentMessage;

// The connection from a sending thread of another process. The process's
// listener closes it once the sender has gone, under the lock and after
// setting closed, so that its descriptor is used only while it is open.
class SendLink {
public:
    virtual ~SendLink() = default;
    // The next request waiting, without waiting; under the lock.
    virtual bool ReadRequest(SentMessage& out) = 0;
    // Gives the sender its answer, unless the link has been closed.
    virtual void Answer(std::uint32_t sequence, LRESULT result) = 0;

    const std::uint64_t id = NewLinkId();
    std::mutex mutex;
    int fd = -1;
    bool closed = false;
    // The sender has gone: no longer waited on.
    std::atomic<bool> hungUp{false};
    // The thread's event set reported a request waiting; read and cleared
    // by the thread alone, under its queue's lock.
    bool readable = false;
};

// A connection that another process's thread posts through, to windows of
// any thread of this process. The listener and every thread of this process
// that waits for messages watch it, each told once per arrival (wire.h).
class PostLink {
public:
    virtual ~PostLink() = default;
    // Queues and answers the posts waiting, without waiting, for one report
    // of an event set; adds the queues that got messages to woken, for the
    // caller to wake. False once the sender has hung up (or sent what is not
    // a post), or the link is closed.
    virtual bool TakePosts(std::vector<std::shared_ptr<ThreadQueue>>& woken) = 0;

    const std::uint64_t id = NewLinkId();
    int fd = -1;
};

// A sent message waiting to be handled. Its answer goes to exactly one of
// reply (a thread of this process) and link (another process).
struct SentMessage {
    std::uint32_t hwnd = 0;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::shared_ptr<Reply> reply;
    std::shared_ptr<SendLink> link;
    std::uint32_t sequence = 0;
};

// As many posted messages as one thread's queue holds, as on the device.
constexpr std::size_t kMaxPosted = 10000;

// Hands the answer back to the sender and wakes it.
void Complete(SentMessage& message, LRESULT result);

class ThreadQueue {
public:
    explicit ThreadQueue(DWORD threadId);
    ~ThreadQueue();
    ThreadQueue(const ThreadQueue&) = delete;
    ThreadQueue& operator=(const ThreadQueue&) = delete;

    DWORD ThreadId() const { return threadId_; }

    // ERROR_SUCCESS, ERROR_NOT_ENOUGH_QUOTA when the queue is full, or
    // ERROR_INVALID_WINDOW_HANDLE once the thread has ended. Without wake the
    // caller wakes the thread itself (when it has answered its sender).
    DWORD Post(const MSG& message, bool wake = true);
    // False once the thread has ended.
    bool PushSent(SentMessage message);

    // Takes what the links hold in, then the first sent message.
    std::optional<SentMessage> PopSent();
    void AddLink(std::shared_ptr<SendLink> link);
    // The sender has gone: the link and what came through it go.
    void DropLink(const std::shared_ptr<SendLink>& link);
    void AddPostLink(std::shared_ptr<PostLink> link);
    void DropPostLink(const std::shared_ptr<PostLink>& link);
    // The first posted message for the filters (hWnd: null for any, -1 for
    // thread messages only, else that window; a 0..0 range for any
    // message), taken out when remove is set.
    bool TakePosted(std::uint32_t hwnd, UINT first, UINT last, bool remove, MSG* out);
    void PostQuit(int exitCode);
    // The pending quit, taken out when remove is set.
    bool TakeQuit(bool remove, int* exitCode);
    // Drops the posted messages of a destroyed window.
    void DropPosted(std::uint32_t hwnd);
    // GetQueueStatus's answer for the flags.
    DWORD Status(UINT flags);
    // Whether input of the kinds in `mask` (QS_*) waits: a sent message not
    // yet handled, or a posted message that arrived since the thread last
    // looked at its posted messages.
    bool HasInput(UINT mask);

    void Wake();
    // Takes in, without waiting, what has arrived on the thread's links:
    // for a look at the queue that does not wait first.
    void Poll();
    // Waits until woken, until a link has something, or until extraFd
    // (when not -1) is readable or closed. Answers whether extraFd is ready.
    // Returns at once (false) when something arrived since the caller last
    // looked.
    bool Wait(int extraFd);
    // Waits like Wait without an extra descriptor, at most `milliseconds`
    // (-1 for no bound: then it is Wait itself). A bounded wait is not a wait
    // point of emulated time.
    void WaitFor(int milliseconds);
    // On emulated time: waits like Wait without an extra descriptor, or
    // until the clock, which knows the deadline, reaches it.
    void WaitForClock(kernel::PlatformTime deadline);

    // The thread has ended: answers with 0 the messages that other
    // processes sent, hangs its links up, and hands back the messages of
    // this process's threads for the caller to answer; later posts and
    // sends are refused.
    std::vector<SentMessage> Close();

private:
    void NoteArrival(DWORD bits);
    // What arrived since the thread last looked (QS_* bits) and what waits
    // now, after taking in what the links hold. Under mutex_.
    struct Input {
        DWORD arrived;
        DWORD waiting;
    };
    Input LookLocked();
    // Moves the first request waiting on each link reported readable (on
    // every link when all is set, or when there is no event set) into
    // sent_. Under mutex_.
    void ReceiveLocked(bool all);
    // Takes what the system reported ready on the thread's descriptors;
    // answers how many were.
    int TakeEvents(int timeout);
    std::shared_ptr<PostLink> FindPostLink(std::uint64_t id);

    const DWORD threadId_;
    const int wakeFd_;
    std::mutex mutex_;
    std::deque<MSG> posted_;
    std::deque<SentMessage> sent_;
    std::vector<std::shared_ptr<SendLink>> links_;
    std::vector<std::shared_ptr<PostLink>> posts_;
    // The wake descriptor, the links and the post links; -1 when none
    // could be made, and the queue is polled.
    const int epollFd_;
    bool quit_ = false;
    int quitCode_ = 0;
    DWORD newBits_ = 0;
    bool closed_ = false;
    // The thread's waits for messages, on emulated time.
    kernel::emulated::BlockingPoint blocking_;
};

} // namespace ce::user
