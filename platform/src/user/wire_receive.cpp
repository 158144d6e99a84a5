// The receiving half of messages between processes: reading what comes on
// the links, queueing it, and answering (wire_receive.h).
#include "user/wire_receive.h"

#include "kernel/emulated_time.h"
#include "user/queue_registry.h"
#include "user/window_table.h"
#include "user/wire_records.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace ce::user::wire {

namespace {

// An answer to another process's send: counted as a message in flight until
// the sender has read it (at once when it could not go).
void SendAnswer(int fd, const AnswerRecord& answer) {
    kernel::emulated::MessageSent();
    if (send(fd, &answer, sizeof answer, MSG_NOSIGNAL | MSG_DONTWAIT) != static_cast<ssize_t>(sizeof answer))
        kernel::emulated::MessageArrived();
}

DWORD Queue(const Request& request, std::vector<std::shared_ptr<ThreadQueue>>& woken) {
    std::shared_ptr<Window> window = WindowTable::Get().Find(request.hwnd);
    std::shared_ptr<ThreadQueue> queue = window ? QueueOfThread(window->threadId) : nullptr;
    if (!queue) return ERROR_INVALID_WINDOW_HANDLE;
    if (!HasPlainParameters(request.message)) return ERROR_INVALID_PARAMETER;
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

// Queues and answers what waits on the link, one receive for up to a batch;
// false once the sender has hung up or sent what is not a post. Under the
// link's lock.
bool ReceivePosts(int fd, std::vector<std::shared_ptr<ThreadQueue>>& woken) {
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
        int n = recvmmsg(fd, headers, kBatch, MSG_DONTWAIT, nullptr);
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
            send(fd, &answer, sizeof answer, MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        if (static_cast<unsigned>(n) < kBatch) return true;
    }
}

} // namespace

bool SocketSendLink::ReadRequest(SentMessage& out) {
    for (;;) {
        Request request{};
        ssize_t n = recv(fd, &request, sizeof request, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n != static_cast<ssize_t>(sizeof request)) return false;
        if (request.magic != kRequestMagic) continue;
        if (!HasPlainParameters(request.message)) {
            SendAnswer(fd, AnswerRecord{kAnswerMagic, request.sequence, ERROR_INVALID_PARAMETER, 0, 0});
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

bool SocketPostLink::TakePosts(std::vector<std::shared_ptr<ThreadQueue>>& woken) {
    // Somebody reads the link now: it looks again for this report.
    if (claims_.fetch_add(1, std::memory_order_acq_rel) != 0) return true;
    bool open = true;
    std::uint32_t mine = 1;
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(mutex_);
            open = open && !closed_ && ReceivePosts(fd, woken);
        }
        std::uint32_t left = claims_.fetch_sub(mine, std::memory_order_acq_rel) - mine;
        if (left == 0) return open;
        mine = left;
    }
}

void SocketPostLink::Close(std::vector<std::shared_ptr<ThreadQueue>>& woken) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (closed_) return;
    // What was posted before the sender went is still queued.
    while (ReceivePosts(fd, woken)) {
        pollfd more{fd, POLLIN, 0};
        if (poll(&more, 1, 0) <= 0 || !(more.revents & POLLIN)) break;
    }
    closed_ = true;
    DrainUnread(fd);
    close(fd);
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

void SocketSendLink::Answer(std::uint32_t sequence, LRESULT result) {
    std::lock_guard<std::mutex> hold(mutex);
    if (!closed)
        SendAnswer(fd, AnswerRecord{kAnswerMagic, sequence, ERROR_SUCCESS, 0, static_cast<std::int64_t>(result)});
}

} // namespace ce::user::wire
