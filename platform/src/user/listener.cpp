// The listener thread of a process with windows: it accepts the
// connections of other processes, queues the messages posted through them,
// hands send links to their threads, and closes every connection whose
// sender has gone.
#include "user/wire.h"

#include "core/errors.h"
#include "user/queue_registry.h"
#include "user/running_threads.h"
#include "user/window_table.h"
#include "user/wire_receive.h"
#include "user/wire_records.h"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace ce::user::wire {

namespace {

// Cached on first use. Accept compares it with the user id the kernel reports for the peer.
uid_t SelfUser() {
    static const uid_t self = geteuid();
    return self;
}

// Starts as Hello and is moved on once, by Greet: to Posts, which fills `post`, or to Sends, which
// fills `queue` and `link`. Drop tells from these pointers how to close the connection.
struct Connection {
    enum class Kind { Hello, Posts, Sends } kind = Kind::Hello;
    int fd = -1;
    std::shared_ptr<ThreadQueue> queue;
    std::shared_ptr<SocketSendLink> link;
    std::shared_ptr<SocketPostLink> post;
};

// Run's thread alone touches `connections_` and `nextId_`, so they need no lock. What is shared
// with other threads is reached through the queues and link objects.
class Listener {
public:
    Listener(int listenFd, int epollFd) : listenFd_(listenFd), epollFd_(epollFd) {}

    void Run() {
        epoll_event events[64];
        for (;;) {
            // When the wait fails, as on a signal, n is -1, the inner loop is skipped and the wait
            // begins again.
            int n = epoll_wait(epollFd_, events, 64, -1);
            for (int i = 0; i < n; ++i) {
                // Events carry an id and not a pointer: if an earlier event of the same batch
                // dropped the connection, the lookup in Serve finds nothing and the event is
                // ignored.
                if (events[i].data.u64 == 0)
                    Accept();
                else
                    Serve(events[i].data.u64, events[i].events);
            }
        }
    }

private:
    // Takes every pending connection until accept4 fails, normally with EAGAIN. The listening
    // socket is watched level-triggered, so peers left waiting are reported again.
    void Accept() {
        for (;;) {
            int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0) {
                // Out of descriptors for now: let the pending peers wait a
                // little.
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) poll(nullptr, 0, 10);
                return;
            }
            ucred peer{};
            socklen_t size = sizeof peer;
            std::uint64_t id = nextId_++;
            epoll_event interest{EPOLLIN | EPOLLRDHUP, {}};
            interest.data.u64 = id;
            // A peer running as another user is turned away before a byte of it is read. The
            // refused connection uses up its id, which does no harm because ids are never reused.
            if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != SelfUser() ||
                epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &interest) != 0) {
                close(fd);
                continue;
            }
            connections_[id].fd = fd;
        }
    }

    // Erases the entry, so a `Connection&` held by the caller dangles afterwards; callers return
    // straight after it. An unknown id is ignored.
    void Drop(std::uint64_t id) {
        auto it = connections_.find(id);
        if (it == connections_.end()) return;
        Connection& connection = it->second;
        if (connection.link) {
            // Done before the link's mutex is taken: DropLink locks the queue, and ThreadQueue
            // locks queue first and link second. The reverse order here could deadlock.
            connection.queue->DropLink(connection.link);
            std::lock_guard<std::mutex> hold(connection.link->mutex);
            // Set under the link's mutex before the descriptor is closed, so that a queue still
            // holding the link does not use a number the system may already have given to
            // something else.
            connection.link->closed = true;
            DrainUnread(connection.fd);
            close(connection.fd);
        } else if (connection.post) {
            // The link leaves every thread's epoll set before it is closed, as removal needs a
            // descriptor that is still open.
            for (const std::shared_ptr<ThreadQueue>& queue : AllQueues()) queue->DropPostLink(connection.post);
            std::vector<std::shared_ptr<ThreadQueue>> woken;
            connection.post->Close(woken);
            for (const std::shared_ptr<ThreadQueue>& queue : woken) queue->Wake();
        } else {
            DrainUnread(connection.fd);
            close(connection.fd);
        }
        connections_.erase(it);
    }

    void Serve(std::uint64_t id, std::uint32_t events) {
        auto it = connections_.find(id);
        if (it == connections_.end()) return;
        Connection& connection = it->second;
        switch (connection.kind) {
        case Connection::Kind::Hello: return Greet(id, connection);
        case Connection::Kind::Posts:
            // Every event set is told of a hang-up; the listener closes.
            if (events & (EPOLLHUP | EPOLLERR)) return Drop(id);
            return TakePostsOf(id, connection);
        case Connection::Kind::Sends:
            // Only a hang-up is waited for: the thread reads the rest.
            if (events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR)) Drop(id);
            return;
        }
    }

    void Greet(std::uint64_t id, Connection& connection) {
        Hello hello{};
        // The socket is SOCK_SEQPACKET, so one recv yields one whole record. A short record, a
        // wrong magic or an end of stream (0) drops the connection; EAGAIN leaves it in Hello for
        // the next event.
        ssize_t n = recv(connection.fd, &hello, sizeof hello, MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
        if (n != static_cast<ssize_t>(sizeof hello) || hello.magic != kHelloMagic) return Drop(id);
        if (hello.kind == kPostLink) {
            connection.kind = Connection::Kind::Posts;
            connection.post = std::make_shared<SocketPostLink>(connection.fd);
            // The threads come first in the line of those woken for a post,
            // the listener last: it is woken only when none of them waits.
            // Each is told once per arrival; a hang-up reaches all.
            epoll_ctl(epollFd_, EPOLL_CTL_DEL, connection.fd, nullptr);
            for (const std::shared_ptr<ThreadQueue>& queue : AllQueues()) queue->AddPostLink(connection.post);
            epoll_event interest{EPOLLIN | EPOLLET | EPOLLEXCLUSIVE, {}};
            interest.data.u64 = id;
            if (epoll_ctl(epollFd_, EPOLL_CTL_ADD, connection.fd, &interest) != 0) return Drop(id);
            // Posts that followed closely on the hello are taken now, without waiting for another
            // event.
            return TakePostsOf(id, connection);
        }
        // An unknown kind, or a thread without a queue, leaves this null and ends the connection.
        std::shared_ptr<ThreadQueue> queue = hello.kind == kSendLink ? QueueOfThread(hello.thread) : nullptr;
        if (!queue) return Drop(id);
        connection.kind = Connection::Kind::Sends;
        connection.queue = std::move(queue);
        connection.link = std::make_shared<SocketSendLink>(connection.fd);
        // EPOLLIN is given up before the thread gets the link. Otherwise each request would keep
        // waking the listener, which does not read it.
        epoll_event interest{EPOLLRDHUP, {}};
        interest.data.u64 = id;
        epoll_ctl(epollFd_, EPOLL_CTL_MOD, connection.fd, &interest);
        connection.queue->AddLink(connection.link);
    }

    // May drop the connection, so `connection` must not be used after the call. The queues that
    // received something are woken first.
    void TakePostsOf(std::uint64_t id, Connection& connection) {
        std::vector<std::shared_ptr<ThreadQueue>> woken;
        bool open = connection.post->TakePosts(woken);
        for (const std::shared_ptr<ThreadQueue>& queue : woken) queue->Wake();
        if (!open) Drop(id);
    }

    const int listenFd_;
    const int epollFd_;
    // Starts at 1 because 0 marks the listening socket in the epoll set.
    std::uint64_t nextId_ = 1;
    std::unordered_map<std::uint64_t, Connection> connections_;
};

// The listening socket once Listen has succeeded, else -1. Listen reads and writes it under its
// own mutex.
int listening = -1;

// At exit the process's windows and socket leave the desktop.
void LeaveDesktop() {
    DesktopFolder* folder = DesktopFolder::Get();
    if (!folder) return;
    for (const std::shared_ptr<Window>& window : WindowTable::Get().TakeAll()) folder->RemoveEntry(window->hwnd);
    folder->RemoveSocket(SelfStamp().pid);
    unlinkat(folder->DirFd(), RunningLocksName(SelfStamp().pid).c_str(), 0);
}

} // namespace

// Can be called repeatedly and from several threads: the first success starts the one listener,
// later calls return true at once. A failure leaves `listening` at -1, so the next call tries
// again.
bool Listen() {
    static std::mutex mutex;
    std::lock_guard<std::mutex> hold(mutex);
    if (listening >= 0) return true;
    DesktopFolder* desktop = DesktopFolder::Get();
    if (!desktop) return false;
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    int epollFd = epoll_create1(EPOLL_CLOEXEC);
    if (fd < 0 || epollFd < 0) {
        SetLastError(ErrorFromErrno(errno));
        if (fd >= 0) close(fd);
        if (epollFd >= 0) close(epollFd);
        return false;
    }
    // A socket under this process's id can only be an ended process's.
    desktop->RemoveSocket(SelfStamp().pid);
    // bind refuses a path that already exists, hence the removal just before.
    sockaddr_un address = desktop->SocketAddress(SelfStamp().pid);
    epoll_event interest{EPOLLIN, {}};
    interest.data.u64 = 0;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(fd, 128) != 0 ||
        epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &interest) != 0) {
        SetLastError(ErrorFromErrno(errno));
        close(fd);
        close(epollFd);
        return false;
    }
    // Lives as long as the process.
    auto* listener = new Listener(fd, epollFd);
    std::thread([listener] { listener->Run(); }).detach();
    listening = fd;
    std::atexit(LeaveDesktop);
    return true;
}

} // namespace ce::user::wire
