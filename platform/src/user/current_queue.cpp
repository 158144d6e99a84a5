#include "user/current_queue.h"

#include "user/desktop_folder.h"
#include "user/queue_registry.h"
#include "user/running_threads.h"
#include "user/window_table.h"

namespace ce::user {

namespace {

void ThreadEnded(const std::shared_ptr<ThreadQueue>& queue) {
    UnregisterQueue(queue->ThreadId());
    for (SentMessage& message : queue->Close()) Complete(message, 0);
    DesktopFolder* folder = DesktopFolder::Get();
    for (const std::shared_ptr<Window>& window : WindowTable::Get().TakeThreadWindows(queue->ThreadId()))
        if (folder) folder->RemoveEntry(window->hwnd);
    // Only after its windows have left: other processes take a thread that
    // let go of its lock for one that has ended.
    GiveUpRunningLockSlot();
}

struct QueueHolder {
    std::shared_ptr<ThreadQueue> queue;
    ~QueueHolder() {
        if (queue) ThreadEnded(queue);
    }
};

thread_local QueueHolder currentQueue;

} // namespace

std::shared_ptr<ThreadQueue> CurrentQueue() {
    if (!currentQueue.queue) {
        auto queue = std::make_shared<ThreadQueue>(GetCurrentThreadId());
        RegisterQueue(queue);
        currentQueue.queue = std::move(queue);
    }
    return currentQueue.queue;
}

} // namespace ce::user
