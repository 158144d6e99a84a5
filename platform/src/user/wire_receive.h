// The receiving half of messages between processes (wire.h): the links that
// other processes' threads send and post through, as the listener
// (listener.cpp) makes them and hands them to this process's queues.
#pragma once

#include "user/queue.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace ce::user::wire {

// A send link over its socket. Read by its thread alone, and closed by the
// listener once the sender has gone.
class SocketSendLink final : public SendLink {
public:
    explicit SocketSendLink(int socket) { fd = socket; }
    bool ReadRequest(SentMessage& out) override;
    void Answer(std::uint32_t sequence, LRESULT result) override;
};

// A post link over its socket. Whoever of the listener and the waiting
// threads is told of an arrival first while nobody reads becomes the link's
// one reader, and reads until no one has been told anything it has not read
// (claims). Closed by the listener, like a send link, under the lock and
// after setting closed, so that its descriptor is used only while it is
// open.
class SocketPostLink final : public PostLink {
public:
    explicit SocketPostLink(int socket) { fd = socket; }
    bool TakePosts(std::vector<std::shared_ptr<ThreadQueue>>& woken) override;
    // The sender has hung up: queues what it posted before, then closes the
    // link. The listener's alone.
    void Close(std::vector<std::shared_ptr<ThreadQueue>>& woken);

private:
    std::mutex mutex_;
    bool closed_ = false;
    // How many reports have come since the reader last found the link
    // empty; the one that raises it from 0 reads.
    std::atomic<std::uint32_t> claims_{0};
};

// Reads away the requests that are left unread on a connection about to be
// closed: they are no longer on their way.
void DrainUnread(int fd);

} // namespace ce::user::wire
