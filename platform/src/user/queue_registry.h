// The queues of this process's threads, by thread id.
#pragma once

#include "user/queue.h"

#include <memory>
#include <vector>

namespace ce::user {

void RegisterQueue(std::shared_ptr<ThreadQueue> queue);
void UnregisterQueue(DWORD threadId);
// The queue of a thread of this process; null when it has none.
std::shared_ptr<ThreadQueue> QueueOfThread(DWORD threadId);
// Every thread queue of this process.
std::vector<std::shared_ptr<ThreadQueue>> AllQueues();

} // namespace ce::user
