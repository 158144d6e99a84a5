#include "user/wire.h"

#include "core/errors.h"
#include "user/queue.h"
#include "user/window_table.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace ce::user::wire {

namespace {

constexpr std::uint32_t kRequestMagic = 0x51434d31;  // "QCM1"
constexpr std::uint32_t kAnswerMagic = 0x51434131;   // "QCA1"
constexpr std::uint32_t kPost = 1;
constexpr std::uint32_t kSend = 2;
// A post is answered by the listener as soon as it is queued; this bounds
// the wait for a process that is stopped rather than gone.
constexpr int kPostAnswerTimeoutMs = 5000;

struct Request {
    std::uint32_t magic;
    std::uint32_t kind;
    std::uint32_t hwnd;
    std::uint32_t message;
    std::uint64_t wParam;
    std::int64_t lParam;
};

struct AnswerRecord {
    std::uint32_t magic;
    std::uint32_t error;
    std::int64_t result;
};

int listener = -1;

uid_t SelfUser() {
    static const uid_t self = geteuid();
    return self;
}

void Refuse(int connection) { close(connection); }

void Serve(int connection) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != SelfUser())
        return Refuse(connection);
    // A peer that connects and says nothing does not hold the listener up.
    timeval timeout{1, 0};
    setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    Request request{};
    if (recv(connection, &request, sizeof request, 0) != static_cast<ssize_t>(sizeof request) ||
        request.magic != kRequestMagic || (request.kind != kPost && request.kind != kSend))
        return Refuse(connection);

    std::shared_ptr<Window> window = WindowTable::Get().Find(request.hwnd);
    std::shared_ptr<ThreadQueue> queue = window ? QueueOfThread(window->threadId) : nullptr;
    if (!queue) return Answer(connection, ERROR_INVALID_WINDOW_HANDLE, 0);
    if (!Crosses(request.message)) return Answer(connection, ERROR_INVALID_PARAMETER, 0);

    if (request.kind == kPost) {
        MSG message{};
        message.hwnd = HWND(request.hwnd);
        message.message = request.message;
        message.wParam = static_cast<WPARAM>(request.wParam);
        message.lParam = static_cast<LPARAM>(request.lParam);
        message.time = GetTickCount();
        bool queued = queue->Post(message);
        return Answer(connection, queued ? ERROR_SUCCESS : ERROR_INVALID_WINDOW_HANDLE, queued);
    }
    SentMessage sent;
    sent.hwnd = request.hwnd;
    sent.message = request.message;
    sent.wParam = static_cast<WPARAM>(request.wParam);
    sent.lParam = static_cast<LPARAM>(request.lParam);
    sent.replySocket = connection;
    if (!queue->PushSent(std::move(sent))) Answer(connection, ERROR_INVALID_WINDOW_HANDLE, 0);
}

void ListenLoop(int fd) {
    for (;;) {
        int connection = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0) {
            Serve(connection);
        } else if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
            // Out of descriptors for now: let the pending peers wait a little.
            poll(nullptr, 0, 10);
        }
    }
}

// At exit the process's windows and socket leave the desktop.
void LeaveDesktop() {
    Desktop* desktop = Desktop::Get();
    if (!desktop) return;
    for (const std::shared_ptr<Window>& window : WindowTable::Get().TakeAll()) desktop->RemoveEntry(window->hwnd);
    desktop->RemoveSocket(SelfStamp().pid);
}

int Connect(const WindowEntry& target) {
    Desktop* desktop = Desktop::Get();
    if (!desktop) return -1;
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        SetLastError(ErrorFromErrno(errno));
        return -1;
    }
    sockaddr_un address = desktop->SocketAddress(target.owner.pid);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // Nobody listens: the owner has ended (and its entry goes), or is
        // on its way out.
        close(fd);
        desktop->DropIfEnded(target);
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    return fd;
}

int OpenRequest(const WindowEntry& target, std::uint32_t kind, UINT message, WPARAM wParam, LPARAM lParam) {
    int fd = Connect(target);
    if (fd < 0) return -1;
    Request request{kRequestMagic, kind, target.hwnd, message, static_cast<std::uint64_t>(wParam),
                    static_cast<std::int64_t>(lParam)};
    if (send(fd, &request, sizeof request, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof request)) {
        close(fd);
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    return fd;
}

// Reads the answer; a connection that ends without one answers 0.
LRESULT ReadAnswer(int fd) {
    AnswerRecord answer{};
    ssize_t n;
    do {
        n = recv(fd, &answer, sizeof answer, 0);
    } while (n < 0 && errno == EINTR);
    close(fd);
    if (n != static_cast<ssize_t>(sizeof answer) || answer.magic != kAnswerMagic) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (answer.error != ERROR_SUCCESS) {
        SetLastError(answer.error);
        return 0;
    }
    return static_cast<LRESULT>(answer.result);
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

bool Listen() {
    static std::mutex mutex;
    std::lock_guard<std::mutex> hold(mutex);
    if (listener >= 0) return true;
    Desktop* desktop = Desktop::Get();
    if (!desktop) return false;
    desktop->RemoveOrphanSockets();
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        SetLastError(ErrorFromErrno(errno));
        return false;
    }
    // A socket under this process's id can only be an ended process's.
    desktop->RemoveSocket(SelfStamp().pid);
    sockaddr_un address = desktop->SocketAddress(SelfStamp().pid);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(fd, 128) != 0) {
        SetLastError(ErrorFromErrno(errno));
        close(fd);
        return false;
    }
    std::thread(ListenLoop, fd).detach();
    listener = fd;
    std::atexit(LeaveDesktop);
    return true;
}

BOOL Post(const WindowEntry& target, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!Crosses(message)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int fd = OpenRequest(target, kPost, message, wParam, lParam);
    if (fd < 0) return FALSE;
    pollfd ready{fd, POLLIN, 0};
    int n;
    while ((n = poll(&ready, 1, kPostAnswerTimeoutMs)) < 0 && errno == EINTR) {
    }
    if (n == 0) {
        close(fd);
        SetLastError(ERROR_TIMEOUT);
        return FALSE;
    }
    return ReadAnswer(fd) != 0;
}

LRESULT Send(const WindowEntry& target, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!Crosses(message)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    int fd = OpenRequest(target, kSend, message, wParam, lParam);
    if (fd < 0) return 0;
    for (;;) {
        HandleSentMessages(*queue);
        if (queue->Wait(fd)) return ReadAnswer(fd);
    }
}

void Answer(int connection, DWORD error, LRESULT result) {
    AnswerRecord answer{kAnswerMagic, error, static_cast<std::int64_t>(result)};
    send(connection, &answer, sizeof answer, MSG_NOSIGNAL);
    close(connection);
}

} // namespace ce::user::wire
