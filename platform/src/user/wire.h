// Messages between processes of the desktop.
//
// Every process with windows listens on its socket s-PID in the desktop
// directory (sequenced-packet Unix sockets, so that a peer's end shows at
// once). A sending thread keeps its connections for the life of the thread,
// one per process it posts to and one per thread it sends to. The first
// packet of a connection says which of the two it is:
//   posts  taken by the window's thread when it is waiting for messages,
//          else by the process's listener thread; either queues each
//          message and answers at once, before it wakes the window's thread;
//   sends  handed to the window's thread, which reads them itself and
//          answers each once the window procedure has returned.
// The listener also closes every connection whose sender has gone, whether
// or not the window's thread is reading. Connections from other users are
// refused.
#pragma once

#include <windows.h>

#include "user/desktop_folder.h"

#include <memory>
#include <vector>

namespace ce::user {
struct PostLink;
struct SendLink;
struct SentMessage;
class ThreadQueue;
} // namespace ce::user

namespace ce::user::wire {

// Whether the message may cross to another process: its parameters are
// plain integers.
bool Crosses(UINT message);

// Starts this process's listener, once.
bool Listen();

// Answers FALSE with the last error set when the window's process is gone
// or ends meanwhile, or its queue is full (ERROR_NOT_ENOUGH_QUOTA). Never
// waits for a process that is stopped: the message reaches its queue when it
// continues.
BOOL Post(const WindowEntry& target, UINT message, WPARAM wParam, LPARAM lParam);
// Waits for as long as the window's thread takes to answer, like a send
// within the process, handling the messages sent to the calling thread
// meanwhile. 0 with ERROR_INVALID_WINDOW_HANDLE when the window's thread or
// process ends first.
LRESULT Send(const WindowEntry& target, UINT message, WPARAM wParam, LPARAM lParam);

// The next sent message waiting on a link, without waiting; a message that
// may not cross is answered with an error there and skipped. The caller
// holds the link's lock.
bool ReadSend(int fd, SentMessage& out);
// Queues and answers the posts waiting on the link, without waiting, for one
// report of the link's event sets; adds the queues that got messages to
// woken, for the caller to wake. While another thread reads the link, that
// one reads for this report too. False once the sender has hung up (or sent
// what is not a post), or the link is closed.
bool TakePosts(PostLink& link, std::vector<std::shared_ptr<ThreadQueue>>& woken);
// The sender has hung up: queues what it posted before, then closes the
// link. The listener's alone.
void ClosePosts(PostLink& link, std::vector<std::shared_ptr<ThreadQueue>>& woken);
// Reads away the requests that are left unread on a connection about to be
// closed: they are no longer on their way.
void DrainUnread(int fd);
// Answers a sent message on its link, unless the link has been closed.
void Answer(SendLink& link, std::uint32_t sequence, DWORD error, LRESULT result);

} // namespace ce::user::wire
