// The sending side of messages between processes, and the records both
// sides share.
#include "user/wire.h"

#include "core/errors.h"
#include "kernel/emulated_time.h"
#include "user/queue.h"
#include "user/desktop_listing.h"
#include "user/window_table.h"
#include "user/wire_records.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <vector>

namespace ce::user::wire {

namespace {

// How long a post waits for its answer before it looks at the receiving
// process: a stopped one answers nothing until it continues.
constexpr int kPostSliceMs = 20;
// A post is answered by the listener as soon as it is queued; this bounds
// the wait for a process that runs but does not answer.
constexpr auto kPostAnswerBound = std::chrono::seconds(5);

// The connections a thread keeps, closed when it ends.
class Connections {
public:
    ~Connections() {
        for (const Kept& kept : kept_) close(kept.fd);
    }

    // The connection to the process (kind kPostLink) or to the thread
    // (kSendLink) of the window; fresh tells whether it was made now.
    int Get(const WindowEntry& target, LinkKind kind, bool& fresh) {
        DWORD thread = kind == kSendLink ? target.threadId : 0;
        for (const Kept& kept : kept_) {
            if (kept.owner == target.owner && kept.kind == kind && kept.thread == thread) {
                fresh = false;
                return kept.fd;
            }
        }
        fresh = true;
        DropHungUp();
        int fd = Connect(target, kind, thread);
        if (fd >= 0) kept_.push_back({target.owner, kind, thread, fd});
        return fd;
    }

    void Forget(int fd) {
        std::erase_if(kept_, [fd](const Kept& kept) { return kept.fd == fd; });
        close(fd);
    }

    std::uint32_t NextSequence() { return ++sequence_; }

private:
    struct Kept {
        ProcessStamp owner;
        LinkKind kind;
        DWORD thread;
        int fd;
    };

    // Connections to processes or threads that have ended since.
    void DropHungUp() {
        std::vector<pollfd> polled;
        for (const Kept& kept : kept_) polled.push_back({kept.fd, POLLIN, 0});
        if (polled.empty() || poll(polled.data(), polled.size(), 0) <= 0) return;
        for (const pollfd& p : polled)
            if (p.revents & (POLLHUP | POLLERR)) Forget(p.fd);
    }

    static int Connect(const WindowEntry& target, LinkKind kind, DWORD thread) {
        DesktopListing* listing = DesktopListing::Get();
        if (!listing) return -1;
        int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            SetLastError(ErrorFromErrno(errno));
            return -1;
        }
        sockaddr_un address = listing->Folder().SocketAddress(target.owner.pid);
        Hello hello{kHelloMagic, kind, thread, 0};
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            send(fd, &hello, sizeof hello, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof hello)) {
            // Nobody listens: the owner has ended (and its entries go), or
            // is on its way out.
            close(fd);
            listing->DropIfEnded(target);
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return -1;
        }
        if (kind == kPostLink) {
            timeval slice{0, kPostSliceMs * 1000};
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &slice, sizeof slice);
        }
        return fd;
    }

    std::vector<Kept> kept_;
    std::uint32_t sequence_ = 0;
};

Connections& ThreadConnections() {
    static thread_local Connections connections;
    return connections;
}

// The target's process or thread has gone (or goes): the connection and,
// once the process has ended, its entries go.
BOOL Unreachable(const WindowEntry& target, int fd) {
    ThreadConnections().Forget(fd);
    if (DesktopListing* listing = DesktopListing::Get()) listing->DropIfEnded(target);
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
}

Request MakeRequest(const WindowEntry& target, std::uint32_t sequence, UINT message, WPARAM wParam, LPARAM lParam) {
    return Request{kRequestMagic, sequence, target.hwnd, message, static_cast<std::uint64_t>(wParam),
                   static_cast<std::int64_t>(lParam)};
}

// Sends the request on a kept connection, or on a new one when the kept one
// has gone stale; answers the connection, or -1.
int Deliver(const WindowEntry& target, LinkKind kind, Request& request, int flags) {
    Connections& connections = ThreadConnections();
    for (;;) {
        bool fresh = false;
        int fd = connections.Get(target, kind, fresh);
        if (fd < 0) return -1;
        request.sequence = connections.NextSequence();
        if (send(fd, &request, sizeof request, MSG_NOSIGNAL | flags) == static_cast<ssize_t>(sizeof request))
            return fd;
        if (errno == EAGAIN) {
            // The receiving process has not read its connection for long
            // enough to fill it.
            SetLastError(ERROR_NOT_ENOUGH_QUOTA);
            return -1;
        }
        if (fresh) {
            Unreachable(target, fd);
            return -1;
        }
        connections.Forget(fd);
    }
}

// The answer to the request of this sequence number, skipping the answers
// to posts that were left in transit.
enum class Got { Answer, Nothing, HungUp };
Got Receive(int fd, std::uint32_t sequence, int flags, AnswerRecord& answer) {
    for (;;) {
        ssize_t n = recv(fd, &answer, sizeof answer, flags);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return Got::Nothing;
        if (n != static_cast<ssize_t>(sizeof answer) || answer.magic != kAnswerMagic) return Got::HungUp;
        if (answer.sequence == sequence) return Got::Answer;
    }
}

} // namespace

bool Crosses(UINT message) {
    if (message >= WM_USER) return true;
    switch (message) {
    case WM_NULL:
    case WM_ACTIVATE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
    case WM_GETTEXTLENGTH:
    case WM_CLOSE:
    case WM_QUIT:
    case WM_SHOWWINDOW:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_COMMAND:
    case WM_SYSCOMMAND:
    case WM_TIMER:
    case WM_ENTERMENULOOP:
    case WM_EXITMENULOOP: return true;
    default: return false;
    }
}

BOOL Post(const WindowEntry& target, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!Crosses(message)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Request request = MakeRequest(target, 0, message, wParam, lParam);
    kernel::emulated::MessageSent();
    int fd = Deliver(target, kPostLink, request, MSG_DONTWAIT);
    if (fd < 0) {
        kernel::emulated::MessageArrived();
        return FALSE;
    }
    auto bound = std::chrono::steady_clock::now() + kPostAnswerBound;
    for (;;) {
        AnswerRecord answer{};
        switch (Receive(fd, request.sequence, 0, answer)) {
        case Got::Answer:
            if (answer.error == ERROR_SUCCESS) return TRUE;
            SetLastError(answer.error);
            return FALSE;
        case Got::HungUp: return Unreachable(target, fd);
        case Got::Nothing: break;
        }
        switch (CheckProcess(target.owner)) {
        case ProcessState::Running: break;
        // The message waits in its connection, and is queued when the
        // process continues; its answer is skipped then.
        case ProcessState::Stopped: return TRUE;
        case ProcessState::Ended:
        case ProcessState::Replaced: return Unreachable(target, fd);
        }
        if (std::chrono::steady_clock::now() > bound) {
            SetLastError(ERROR_TIMEOUT);
            return FALSE;
        }
    }
}

LRESULT Send(const WindowEntry& target, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!Crosses(message)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    Request request = MakeRequest(target, 0, message, wParam, lParam);
    kernel::emulated::MessageSent();
    int fd = Deliver(target, kSendLink, request, 0);
    if (fd < 0) {
        kernel::emulated::MessageArrived();
        return 0;
    }
    for (;;) {
        HandleSentMessages(*queue);
        if (!queue->Wait(fd)) continue;
        AnswerRecord answer{};
        switch (Receive(fd, request.sequence, MSG_DONTWAIT, answer)) {
        case Got::Answer:
            kernel::emulated::MessageArrived();
            if (answer.error == ERROR_SUCCESS) return static_cast<LRESULT>(answer.result);
            SetLastError(answer.error);
            return 0;
        case Got::HungUp: Unreachable(target, fd); return 0;
        case Got::Nothing: break;
        }
    }
}

bool ReadSend(int fd, SentMessage& out) {
    for (;;) {
        Request request{};
        ssize_t n = recv(fd, &request, sizeof request, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n != static_cast<ssize_t>(sizeof request)) return false;
        if (request.magic != kRequestMagic) continue;
        if (!Crosses(request.message)) {
            AnswerRecord refused{kAnswerMagic, request.sequence, ERROR_INVALID_PARAMETER, 0, 0};
            kernel::emulated::MessageSent();
            if (send(fd, &refused, sizeof refused, MSG_NOSIGNAL | MSG_DONTWAIT) != static_cast<ssize_t>(sizeof refused))
                kernel::emulated::MessageArrived();
            kernel::emulated::MessageArrived();
            continue;
        }
        out.hwnd = request.hwnd;
        out.message = request.message;
        out.wParam = static_cast<WPARAM>(request.wParam);
        out.lParam = static_cast<LPARAM>(request.lParam);
        out.sequence = request.sequence;
        kernel::emulated::MessageArrived();
        return true;
    }
}

namespace {

DWORD Queue(const Request& request, std::vector<std::shared_ptr<ThreadQueue>>& woken) {
    std::shared_ptr<Window> window = WindowTable::Get().Find(request.hwnd);
    std::shared_ptr<ThreadQueue> queue = window ? QueueOfThread(window->threadId) : nullptr;
    if (!queue) return ERROR_INVALID_WINDOW_HANDLE;
    if (!Crosses(request.message)) return ERROR_INVALID_PARAMETER;
    MSG message{};
    message.hwnd = HWND(request.hwnd);
    message.message = request.message;
    message.wParam = static_cast<WPARAM>(request.wParam);
    message.lParam = static_cast<LPARAM>(request.lParam);
    message.time = GetTickCount();
    DWORD error = queue->Post(message, false);
    if (error == ERROR_SUCCESS && std::find(woken.begin(), woken.end(), queue) == woken.end())
        woken.push_back(std::move(queue));
    return error;
}

} // namespace

namespace {

// Queues and answers what waits on the link, one receive for up to a batch;
// false once the sender has hung up or sent what is not a post. Under the
// link's lock.
bool ReceivePosts(PostLink& link, std::vector<std::shared_ptr<ThreadQueue>>& woken) {
    constexpr unsigned kBatch = 16;
    for (;;) {
        Request requests[kBatch];
        iovec pieces[kBatch];
        mmsghdr headers[kBatch]{};
        for (unsigned i = 0; i < kBatch; ++i) {
            pieces[i] = {&requests[i], sizeof requests[i]};
            headers[i].msg_hdr.msg_iov = &pieces[i];
            headers[i].msg_hdr.msg_iovlen = 1;
        }
        int n = recvmmsg(link.fd, headers, kBatch, MSG_DONTWAIT, nullptr);
        if (n < 0 && errno == EINTR) continue;
        // Another reader took what this report was about.
        if (n < 0 && errno == EAGAIN) return true;
        if (n <= 0) return false;
        for (int i = 0; i < n; ++i) {
            const Request& request = requests[i];
            if (headers[i].msg_len != sizeof request || request.magic != kRequestMagic) return false;
            AnswerRecord answer{kAnswerMagic, request.sequence, Queue(request, woken), 0, 0};
            kernel::emulated::MessageArrived();
            answer.result = answer.error == ERROR_SUCCESS;
            send(link.fd, &answer, sizeof answer, MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        if (static_cast<unsigned>(n) < kBatch) return true;
    }
}

} // namespace

bool TakePosts(PostLink& link, std::vector<std::shared_ptr<ThreadQueue>>& woken) {
    // Somebody reads the link now: it looks again for this report.
    if (link.claims.fetch_add(1, std::memory_order_acq_rel) != 0) return true;
    bool open = true;
    std::uint32_t mine = 1;
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(link.mutex);
            open = open && !link.closed && ReceivePosts(link, woken);
        }
        std::uint32_t left = link.claims.fetch_sub(mine, std::memory_order_acq_rel) - mine;
        if (left == 0) return open;
        mine = left;
    }
}

void ClosePosts(PostLink& link, std::vector<std::shared_ptr<ThreadQueue>>& woken) {
    std::lock_guard<std::mutex> hold(link.mutex);
    if (link.closed) return;
    // What was posted before the sender went is still queued.
    while (ReceivePosts(link, woken)) {
        pollfd more{link.fd, POLLIN, 0};
        if (poll(&more, 1, 0) <= 0 || !(more.revents & POLLIN)) break;
    }
    link.closed = true;
    DrainUnread(link.fd);
    close(link.fd);
}

void DrainUnread(int fd) {
    for (;;) {
        Request request{};
        ssize_t n = recv(fd, &request, sizeof request, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n != static_cast<ssize_t>(sizeof request)) return;
        if (request.magic == kRequestMagic) kernel::emulated::MessageArrived();
    }
}

void Answer(SendLink& link, std::uint32_t sequence, DWORD error, LRESULT result) {
    AnswerRecord answer{kAnswerMagic, sequence, error, 0, static_cast<std::int64_t>(result)};
    std::lock_guard<std::mutex> hold(link.mutex);
    kernel::emulated::MessageSent();
    if (link.closed || send(link.fd, &answer, sizeof answer, MSG_NOSIGNAL | MSG_DONTWAIT) != static_cast<ssize_t>(sizeof answer))
        kernel::emulated::MessageArrived();
}

} // namespace ce::user::wire
