// Messages between processes of the desktop.
//
// One post, A to a window of B:  A's PostMessageW finds the window's entry in
// the listing (a process of its own) -> wire::Post sends a request on A's
// thread's post link to B (made on first use: connect to s-B, a hello) ->
// in B, the link is read by the window's thread if it waits in its epoll
// set, else by the listener (wire_receive.cpp) -> the reader queues the
// message on the window thread's queue, answers A, and wakes that thread.
// One send: wire::Send sends a request on A's thread's send link to the
// window's thread (the listener hands a new one to that thread's queue) ->
// that thread reads it when it looks at its queue, calls the procedure and
// answers -> A, which handled what was sent to it meanwhile, reads it.
//
// Every process with windows listens on its socket s-PID in the desktop
// folder (sequenced-packet Unix sockets, so that a peer's end shows at
// once). A sending thread keeps its connections for as long as it runs,
// one per process it posts to and one per thread it sends to. The first
// packet of a connection says which of the two it is. The listener closes
// every connection whose sender has gone, whether or not the window's thread
// is reading. Connections from other users are refused.
//
// The sending half is wire_send.cpp, the receiving half wire_receive.cpp
// and listener.cpp; they share only the packets (wire_records.h).
#pragma once

#include <windows.h>

#include "user/desktop_folder.h"

namespace ce::user::wire {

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

} // namespace ce::user::wire
