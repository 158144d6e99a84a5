// The sending half of messages between processes (wire.h).
#include "user/wire.h"

#include "core/errors.h"
#include "kernel/emulated_time.h"
#include "user/current_queue.h"
#include "user/desktop_listing.h"
#include "user/procedure_call.h"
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
    return Request{kRequestMagic,
                   sequence,
                   target.hwnd,
                   message,
                   static_cast<std::uint64_t>(wParam),
                   static_cast<std::int64_t>(lParam)};
}

// Sends the request on a kept connection, or on a new one when the kept one
// has gone stale; answers the connection, or -1.
int SendRequest(const WindowEntry& target, LinkKind kind, Request& request, int flags) {
    Connections& connections = ThreadConnections();
    for (;;) {
        bool fresh = false;
        int fd = connections.Get(target, kind, fresh);
        if (fd < 0) return -1;
        request.sequence = connections.NextSequence();
        if (send(fd, &request, sizeof request, MSG_NOSIGNAL | flags) == static_cast<ssize_t>(sizeof request)) return fd;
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

// SendRequest, the request counted as a message in flight from before it
// goes (until the receiver has queued or read it; at once when it could not
// go).
int Deliver(const WindowEntry& target, LinkKind kind, Request& request, int flags) {
    kernel::emulated::MessageSent();
    int fd = SendRequest(target, kind, request, flags);
    if (fd < 0) kernel::emulated::MessageArrived();
    return fd;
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

BOOL Post(const WindowEntry& target, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!HasPlainParameters(message)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Request request = MakeRequest(target, 0, message, wParam, lParam);
    int fd = Deliver(target, kPostLink, request, MSG_DONTWAIT);
    if (fd < 0) return FALSE;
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
    if (!HasPlainParameters(message)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    Request request = MakeRequest(target, 0, message, wParam, lParam);
    int fd = Deliver(target, kSendLink, request, 0);
    if (fd < 0) return 0;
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

} // namespace ce::user::wire
