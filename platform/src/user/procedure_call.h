// Calling a window procedure, and handling what other threads sent to the
// calling thread.
#pragma once

#include "user/queue.h"
#include "user/window_table.h"

namespace ce::user {

// Calls the window's procedure with InSendMessage answering `sent`.
LRESULT CallProcedure(const Window& window, bool sent, UINT message, WPARAM wParam, LPARAM lParam);
// Whether the message being handled on the calling thread came from another
// thread.
bool HandlingSent();

// Handles every message sent to the calling thread that is waiting.
void HandleSentMessages(ThreadQueue& queue);

} // namespace ce::user
