/*
 * Holds what waits for one thread: posted messages, sent messages, a pending quit, and the links
 * through which other processes send and post. Other threads add under `mutex_` and then wake the
 * thread through an eventfd; that eventfd and the links sit together in one epoll set. TakeEvents
 * turns its events into marks on send links and into taken posts, and ReceiveLocked later reads
 * requests from the marked links. Each sent message that is popped must be given to Complete, or
 * its sender keeps waiting. Where both mutexes are needed, the queue's is taken before the link's.
 */
#include "user/queue.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace ce::user {

namespace {

// 0 takes any window, 0xFFFFFFFF only messages without one. A range of 0 to 0 takes every message;
// otherwise both ends are included, so first = last picks a single message.
bool Matches(const MSG& m, std::uint32_t hwnd, UINT first, UINT last) {
    if (hwnd == 0xFFFFFFFFu) {
        if (m.hwnd != nullptr) return false;
    } else if (hwnd != 0 && m.hwnd.value != hwnd) {
        return false;
    }
    return (first == 0 && last == 0) || (m.message >= first && m.message <= last);
}

} // namespace

// Relaxed order is enough, since only uniqueness matters. Starting at 1 keeps the wake
// descriptor's tag 0 free.
std::uint64_t NewLinkId() {
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Answers a sender in this process through `reply`, one in another process through `link`. The
// pointer is reset afterwards, so completing the same message again does nothing.
void Complete(SentMessage& message, LRESULT result) {
    if (message.reply) {
        message.reply->result = result;
        // Stored after the result, with release, and before the wake: a waiter that sees `done`
        // also sees the result.
        message.reply->done.store(true, std::memory_order_release);
        message.reply->waiter->Wake();
        message.reply.reset();
    } else if (message.link) {
        message.link->Answer(message.sequence, result);
        message.link.reset();
    }
}

namespace {

// Tags of the thread's descriptors in its epoll set: the wake descriptor is
// 0, a link its id shifted left by one, a post link's with the low bit set.
constexpr std::uint64_t kPostTag = 1;

// Id 5 gives 10 for a send link and 11 for a post link; shifting right by one gives 5 back.
std::uint64_t Tag(std::uint64_t id, std::uint64_t kind) { return id << 1 | kind; }

// Returns -1 if either descriptor is missing. The queue still works then, but its waits become
// short polls.
int MakeEpoll(int wakeFd) {
    int fd = wakeFd >= 0 ? epoll_create1(EPOLL_CLOEXEC) : -1;
    epoll_event interest{EPOLLIN, {}};
    interest.data.u64 = 0;
    if (fd >= 0 && epoll_ctl(fd, EPOLL_CTL_ADD, wakeFd, &interest) != 0) {
        close(fd);
        fd = -1;
    }
    return fd;
}

} // namespace

ThreadQueue::ThreadQueue(DWORD threadId)
    : threadId_(threadId), wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), epollFd_(MakeEpoll(wakeFd_)) {}

ThreadQueue::~ThreadQueue() {
    if (epollFd_ >= 0) close(epollFd_);
    if (wakeFd_ >= 0) close(wakeFd_);
}

void ThreadQueue::NoteArrival(DWORD bits) { newBits_ |= bits; }

// Fails once the queue is closed or already holds kMaxPosted messages. With `wake` false the
// caller must call Wake itself.
DWORD ThreadQueue::Post(const MSG& message, bool wake) {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        if (closed_) return ERROR_INVALID_WINDOW_HANDLE;
        if (posted_.size() >= kMaxPosted) return ERROR_NOT_ENOUGH_QUOTA;
        posted_.push_back(message);
        NoteArrival(QS_POSTMESSAGE | QS_ALLPOSTMESSAGE);
    }
    // Counted before the caller wakes the thread.
    blocking_.Wake();
    if (wake) Wake();
    return ERROR_SUCCESS;
}

// Returns false after Close, telling the sender not to wait for an answer.
bool ThreadQueue::PushSent(SentMessage message) {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        if (closed_) return false;
        sent_.push_back(std::move(message));
        NoteArrival(QS_SENDMESSAGE);
    }
    Wake();
    return true;
}

// The caller holds `mutex_`. Without an epoll set nothing marks links as readable, so all of them
// are tried each time.
void ThreadQueue::ReceiveLocked(bool all) {
    all = all || epollFd_ < 0;
    for (const std::shared_ptr<SendLink>& link : links_) {
        if (link->hungUp.load(std::memory_order_relaxed) || !(all || link->readable)) continue;
        // Clearing the mark loses nothing: the link is watched level-triggered, so a further
        // unread request is reported again by the next TakeEvents.
        link->readable = false;
        std::lock_guard<std::mutex> holdLink(link->mutex);
        if (link->closed) continue;
        // One at a time: the caller comes back for the next once it has
        // answered this one.
        SentMessage message;
        if (link->ReadRequest(message)) {
            message.link = link;
            sent_.push_back(std::move(message));
            NoteArrival(QS_SENDMESSAGE);
        }
    }
}

void ThreadQueue::AddLink(std::shared_ptr<SendLink> link) {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        epoll_event interest{EPOLLIN, {}};
        interest.data.u64 = Tag(link->id, 0);
        if (epollFd_ >= 0) epoll_ctl(epollFd_, EPOLL_CTL_ADD, link->fd, &interest);
        // What came before the link was watched.
        link->readable = true;
        links_.push_back(std::move(link));
    }
    Wake();
}

// Requests already read from the link but not yet handled go with it, as their sender is gone. The
// descriptor must still be open here, so the listener calls this before closing it.
void ThreadQueue::DropLink(const std::shared_ptr<SendLink>& link) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (epollFd_ >= 0 && std::find(links_.begin(), links_.end(), link) != links_.end())
        epoll_ctl(epollFd_, EPOLL_CTL_DEL, link->fd, nullptr);
    std::erase(links_, link);
    std::erase_if(sent_, [&](const SentMessage& m) { return m.link == link; });
}

void ThreadQueue::AddPostLink(std::shared_ptr<PostLink> link) {
    std::lock_guard<std::mutex> hold(mutex_);
    // A queue that cannot watch the link leaves it out; the listener watches it as well and takes
    // the posts.
    if (closed_ || epollFd_ < 0) return;
    // Told once per arrival, and only while no event set before it in the
    // link's line has a waiting thread.
    epoll_event interest{EPOLLIN | EPOLLET | EPOLLEXCLUSIVE, {}};
    interest.data.u64 = Tag(link->id, kPostTag);
    if (epoll_ctl(epollFd_, EPOLL_CTL_ADD, link->fd, &interest) == 0) posts_.push_back(std::move(link));
}

// Both the thread and the listener may drop the same link; the second call finds nothing and
// returns.
void ThreadQueue::DropPostLink(const std::shared_ptr<PostLink>& link) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (std::find(posts_.begin(), posts_.end(), link) == posts_.end()) return;
    epoll_ctl(epollFd_, EPOLL_CTL_DEL, link->fd, nullptr);
    std::erase(posts_, link);
}

// Hands out a shared reference, so TakeEvents can use the link without holding `mutex_`, even if
// it is dropped meanwhile.
std::shared_ptr<PostLink> ThreadQueue::FindPostLink(std::uint64_t id) {
    std::lock_guard<std::mutex> hold(mutex_);
    for (const std::shared_ptr<PostLink>& post : posts_)
        if (post->id == id) return post;
    return nullptr;
}

std::optional<SentMessage> ThreadQueue::PopSent() {
    std::lock_guard<std::mutex> hold(mutex_);
    ReceiveLocked(false);
    if (sent_.empty()) return std::nullopt;
    SentMessage message = std::move(sent_.front());
    sent_.pop_front();
    return message;
}

bool ThreadQueue::TakePosted(std::uint32_t hwnd, UINT first, UINT last, bool remove, MSG* out) {
    std::lock_guard<std::mutex> hold(mutex_);
    // Cleared even when nothing matches. A message left behind by the filter then no longer counts
    // as new in HasInput.
    newBits_ = 0;
    for (auto it = posted_.begin(); it != posted_.end(); ++it) {
        if (!Matches(*it, hwnd, first, last)) continue;
        *out = *it;
        if (remove) posted_.erase(it);
        return true;
    }
    return false;
}

// Sets a flag instead of queueing a message. A second call before the quit is taken just replaces
// the code.
void ThreadQueue::PostQuit(int exitCode) {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        quit_ = true;
        quitCode_ = exitCode;
    }
    Wake();
}

bool ThreadQueue::TakeQuit(bool remove, int* exitCode) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (!quit_) return false;
    *exitCode = quitCode_;
    if (remove) quit_ = false;
    return true;
}

// Sent messages stay; HandleSentMessages answers them with 0 if the window no longer exists.
void ThreadQueue::DropPosted(std::uint32_t hwnd) {
    std::lock_guard<std::mutex> hold(mutex_);
    std::erase_if(posted_, [hwnd](const MSG& m) { return m.hwnd.value == hwnd; });
}

// Leaves `newBits_` as it is; whether the arrivals count as seen is up to the caller.
ThreadQueue::Input ThreadQueue::LookLocked() {
    ReceiveLocked(false);
    Input input{newBits_, 0};
    if (!posted_.empty()) input.waiting |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
    if (!sent_.empty()) input.waiting |= QS_SENDMESSAGE;
    return input;
}

DWORD ThreadQueue::Status(UINT flags) {
    Poll();
    std::lock_guard<std::mutex> hold(mutex_);
    Input input = LookLocked();
    newBits_ = 0;
    // The low word holds what is new and still waiting, the high word all that waits. After one
    // post, a first call with QS_POSTMESSAGE has the bit in both words, a second call only in the
    // high one.
    return MAKELONG(input.arrived & input.waiting & flags, input.waiting & flags);
}

// A posted message counts only if it arrived since the last TakePosted or Status, a sent one for
// as long as it waits. Nothing is cleared, so asking twice gives the same answer.
bool ThreadQueue::HasInput(UINT mask) {
    Poll();
    std::lock_guard<std::mutex> hold(mutex_);
    Input input = LookLocked();
    DWORD bits = (input.arrived & (QS_POSTMESSAGE | QS_ALLPOSTMESSAGE)) | (input.waiting & QS_SENDMESSAGE);
    return (bits & mask) != 0;
}

void ThreadQueue::Wake() {
    blocking_.Wake();
    std::uint64_t one = 1;
    // Writes add up in the eventfd, so several wakes before the thread looks end in a single read.
    ssize_t ignored = write(wakeFd_, &one, sizeof one);
    (void)ignored;
}

void ThreadQueue::Poll() {
    if (epollFd_ >= 0) TakeEvents(0);
}

// Returns the number of events, 0 when the time ran out, or -1 on failure. Must be called without
// `mutex_`, which it takes itself. Events beyond 16 are left for the next call.
int ThreadQueue::TakeEvents(int timeout) {
    epoll_event events[16];
    int n;
    while ((n = epoll_wait(epollFd_, events, 16, timeout)) < 0 && errno == EINTR) {
    }
    std::vector<std::shared_ptr<ThreadQueue>> woken;
    for (int i = 0; i < n; ++i) {
        std::uint64_t tag = events[i].data.u64;
        if (tag == 0) {
            std::uint64_t value;
            // Resets the counter to 0; otherwise the descriptor would stay readable and each later
            // wait would return at once.
            ssize_t ignored = read(wakeFd_, &value, sizeof value);
            (void)ignored;
        } else if (tag & kPostTag) {
            // Posted through another process's connection while this thread
            // waited: taken, queued and answered here, one wake fewer.
            std::shared_ptr<PostLink> link = FindPostLink(tag >> 1);
            if (link && !link->TakePosts(woken)) DropPostLink(link); // the listener closes it
        } else {
            std::lock_guard<std::mutex> hold(mutex_);
            auto it =
                std::find_if(links_.begin(), links_.end(), [&](const auto& link) { return link->id == tag >> 1; });
            if (it == links_.end()) continue; // dropped since it was reported
            if (events[i].events & (EPOLLHUP | EPOLLERR)) {
                // A sender that has gone: no longer waited on; the listener
                // closes the link.
                if (!(*it)->hungUp.exchange(true)) epoll_ctl(epollFd_, EPOLL_CTL_DEL, (*it)->fd, nullptr);
            } else {
                (*it)->readable = true;
            }
        }
    }
    // This thread is awake already, so only the other queues need a wake.
    for (const std::shared_ptr<ThreadQueue>& queue : woken)
        if (queue.get() != this) queue->Wake();
    return n;
}

namespace {

// Ends the blocking begun by Block on every way out of the wait.
struct Resume {
    kernel::emulated::BlockingPoint& point;
    ~Resume() { point.Resume(); }
};

} // namespace

// Returns true only when `extraFd` has an event. False says nothing about the queue, so callers
// look at it again and wait once more if needed.
bool ThreadQueue::Wait(int extraFd) {
    if (!blocking_.Block()) return false;
    Resume resume{blocking_};
    if (epollFd_ < 0) {
        // Nothing to wait on: the queue is polled.
        pollfd extra{extraFd, POLLIN, 0};
        poll(&extra, extraFd >= 0 ? 1 : 0, 1);
        return extraFd >= 0 && extra.revents != 0;
    }
    if (extraFd < 0) {
        TakeEvents(-1);
        return false;
    }
    // An epoll descriptor can itself be polled: it is readable while its set has events to report.
    pollfd fds[2] = {{epollFd_, POLLIN, 0}, {extraFd, POLLIN, 0}};
    while (poll(fds, 2, -1) < 0 && errno == EINTR) {
    }
    if (fds[0].revents & POLLIN) TakeEvents(0);
    return fds[1].revents != 0;
}

void ThreadQueue::WaitFor(int milliseconds) {
    // Without a bound it is the queue's own wait, which emulated time knows.
    if (milliseconds < 0) {
        Wait(-1);
        return;
    }
    if (epollFd_ < 0) {
        // Nothing could wake this sleep, so it is cut to 1 ms at most: a wait of 500 returns after
        // 1, and the caller looks and waits again.
        poll(nullptr, 0, std::min(milliseconds, 1));
        return;
    }
    TakeEvents(milliseconds);
}

// Returns on the first event or at the deadline without saying which, so the caller checks its
// clock again.
void ThreadQueue::WaitForClock(kernel::PlatformTime deadline) {
    if (!blocking_.Block(deadline)) return;
    Resume resume{blocking_};
    if (epollFd_ < 0) {
        poll(nullptr, 0, 1);
        return;
    }
    // The clock wakes the wait's record, not its descriptors: looked at
    // every millisecond of real time.
    while (TakeEvents(1) <= 0 && !blocking_.DeadlineReached()) {
    }
}

// Returns the unanswered messages of this process's own threads; the caller has to complete them,
// or those senders wait on. Requests from other processes are answered with 0 here, before their
// links are shut down.
std::vector<SentMessage> ThreadQueue::Close() {
    std::lock_guard<std::mutex> hold(mutex_);
    // Set under the same lock that Post and PushSent take, so nothing can be added once the queue
    // has been emptied.
    closed_ = true;
    posted_.clear();
    ReceiveLocked(true);
    std::vector<SentMessage> pending;
    for (SentMessage& message : sent_) {
        if (message.link)
            Complete(message, 0);
        else
            pending.push_back(std::move(message));
    }
    sent_.clear();
    // The listener sees the hang-up, and closes the links.
    for (const std::shared_ptr<SendLink>& link : links_) {
        std::lock_guard<std::mutex> holdLink(link->mutex);
        // A closed link's descriptor number may belong to something else by now, so it is left
        // alone.
        if (!link->closed) shutdown(link->fd, SHUT_RDWR);
    }
    // Post links are only unwatched, not shut down: the listener and other threads go on using
    // them.
    for (const std::shared_ptr<PostLink>& link : posts_) epoll_ctl(epollFd_, EPOLL_CTL_DEL, link->fd, nullptr);
    posts_.clear();
    return pending;
}

} // namespace ce::user
