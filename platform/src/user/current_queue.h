// The calling thread's queue, made on first use, and the clean-up when the
// thread ends: its queue closes, its waiting senders get 0, its windows
// leave the process and the desktop, and its running lock goes.
#pragma once

#include "user/queue.h"

#include <memory>

namespace ce::user {

std::shared_ptr<ThreadQueue> CurrentQueue();

} // namespace ce::user
