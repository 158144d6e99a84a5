// Messages between processes of the desktop.
//
// Every process with windows listens on its socket s-PID in the desktop
// directory (a sequenced-packet Unix socket, so that a peer's end shows at
// once). One connection carries one request, a post or a send of one
// message with its two integer parameters, and its one answer: for a post,
// as soon as the message is queued; for a send, once the window procedure
// has returned. Connections from other users are refused.
#pragma once

#include <windows.h>

#include "user/desktop.h"

namespace ce::user::wire {

// Whether the message may cross to another process: its parameters are
// plain integers.
bool Crosses(UINT message);

// Starts this process's listener, once.
bool Listen();

// Both answer 0 with the last error set when the window's process is gone
// or ends meanwhile.
BOOL Post(const WindowEntry& target, UINT message, WPARAM wParam, LPARAM lParam);
// While it waits the calling thread handles the messages sent to it.
LRESULT Send(const WindowEntry& target, UINT message, WPARAM wParam, LPARAM lParam);

// Writes the answer to a request and closes its connection.
void Answer(int connection, DWORD error, LRESULT result);

} // namespace ce::user::wire
